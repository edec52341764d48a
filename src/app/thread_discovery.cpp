// OnMainWindowCreated: every address and marker passes through its edit box, so the
// downloads and replacements use what the boxes hold when they are read.
#include "posts/last_page.h"
#include "app/main_window.h"
#include "runtime/configuration_keys.h"
#include "seams/window_operations.h"

namespace velthorn {

namespace {

Text ConfigFileName() { return ProgramConfigurationFileName(Window().ProgramDirectory()); }

// The thread's address from the configuration, into its address box.
void ReadConfiguredAddress(int thread, ControlId addressBox) {
  const ThreadConfigurationKeys keys = ConfiguredThreadKeys(thread);
  Window().WriteControlText(addressBox, Window().ReadIniValue(ConfigFileName(), keys.Section, keys.AddressKey));
}

Text Download(ControlId addressBox) {
  const Text address = Window().ReadControlText(addressBox);
  return BytesToText(Window().HttpGet(address));
}

// The last page's address from what the thread's address box and marker box hold now.
void WriteLastPageAddress(ControlId addressBox, ControlId markerBox, ControlId lastPageBox) {
  const Text address = Window().ReadControlText(addressBox);
  const Text marker = Window().ReadControlText(markerBox);
  Window().WriteControlText(lastPageBox, posts::LastPageAddress(address, marker));
}

}  // namespace

void OnMainWindowCreated() {
  ReadConfiguredAddress(1, ControlId::编辑框1);
  ReadConfiguredAddress(2, ControlId::编辑框2);

  // Both downloads, thread 1 first, before any marker is worked out.
  const Text page1 = Download(ControlId::编辑框1);
  const Text page2 = Download(ControlId::编辑框2);
  const Text marker1 = posts::PageMarker(page1);
  const Text marker2 = posts::PageMarker(page2);

  Window().WriteControlText(ControlId::编辑框3, marker1);
  WriteLastPageAddress(ControlId::编辑框1, ControlId::编辑框3, ControlId::编辑框4);
  Window().WriteControlText(ControlId::编辑框5, marker2);
  WriteLastPageAddress(ControlId::编辑框2, ControlId::编辑框5, ControlId::编辑框6);
}

}  // namespace velthorn
