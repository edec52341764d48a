// OnMainWindowCreated: every address and marker passes through its edit box, so the
// downloads and replacements use what the boxes hold when they are read.
#include "app/last_page.h"
#include "app/main_window.h"
#include "seams/window_operations.h"
#include "text/text_operations.h"

namespace velthorn {

namespace {

// "\配置.ini" in code page 936.
const Text kConfigFileName = "\\\xC5\xE4\xD6\xC3.ini";
// 帖子1 / 网址1 and 帖子2 / 网址2.
const Text kThread1Section = "\xCC\xFB\xD7\xD3\x31";
const Text kThread1Key = "\xCD\xF8\xD6\xB7\x31";
const Text kThread2Section = "\xCC\xFB\xD7\xD3\x32";
const Text kThread2Key = "\xCD\xF8\xD6\xB7\x32";

Text ConfigFileName() { return TextConcat(Window().ProgramDirectory(), kConfigFileName); }

Text Download(ControlId addressBox) {
  const Text address = Window().ReadControlText(addressBox);
  return BytesToText(Window().HttpGet(address));
}

// The last page's address from what the thread's address box and marker box hold now.
void WriteLastPageAddress(ControlId addressBox, ControlId markerBox, ControlId lastPageBox) {
  const Text address = Window().ReadControlText(addressBox);
  const Text marker = Window().ReadControlText(markerBox);
  Window().WriteControlText(lastPageBox, LastPageAddress(address, marker));
}

}  // namespace

void OnMainWindowCreated() {
  Window().WriteControlText(ControlId::编辑框1, Window().ReadIniValue(ConfigFileName(), kThread1Section, kThread1Key));
  Window().WriteControlText(ControlId::编辑框2, Window().ReadIniValue(ConfigFileName(), kThread2Section, kThread2Key));

  // Both downloads, thread 1 first, before any marker is worked out.
  const Text page1 = Download(ControlId::编辑框1);
  const Text page2 = Download(ControlId::编辑框2);
  const Text marker1 = PageMarker(page1);
  const Text marker2 = PageMarker(page2);

  Window().WriteControlText(ControlId::编辑框3, marker1);
  WriteLastPageAddress(ControlId::编辑框1, ControlId::编辑框3, ControlId::编辑框4);
  Window().WriteControlText(ControlId::编辑框5, marker2);
  WriteLastPageAddress(ControlId::编辑框2, ControlId::编辑框5, ControlId::编辑框6);
}

}  // namespace velthorn
