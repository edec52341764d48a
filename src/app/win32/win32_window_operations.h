// The window operations over the Win32 MainWindow. Once the window has been destroyed the
// handlers find no window any more: control and list operations do nothing and no message
// box is shown, so a fetch that outlives the window harms nothing.
#pragma once

#include <string>
#include <string_view>

#include "app/request_thread.h"
#include "app/win32/win32_main_window.h"
#include "runtime/win32/win32_runtime.h"

namespace velthorn {

// Caption of every message box the handlers show.
inline constexpr wchar_t kMessageBoxCaption[] = L"信息：";

class Win32WindowOperations : public Win32RuntimeOperations {
 public:
  explicit Win32WindowOperations(Win32MainWindow& window, const HttpGetLimits& httpGetLimits = {})
      : Win32RuntimeOperations(httpGetLimits), window_(window) {}

  Text ReadControlText(ControlId control) override;
  void WriteControlText(ControlId control, const Text& text) override;
  void ListDeleteAllRows(ControlId list) override;
  int ListInsertRow(ControlId list) override;
  void ListSetCellText(ControlId list, int row, int column, const Text& text) override;
  // The units go into the cell as they are wherever their text would give them back.
  void ListSetCellUnits(ControlId list, int row, int column, std::u16string_view units) override;
  // Task-modal, without owner, with the caption "信息：".
  void ShowMessageBox(const Text& text, int style) override;
  void ProcessPendingMessages() override;
  // On a thread of its own while the window's messages go on (win32_request_wait.h).
  Text RunPageRequest(const PageRequest& request, const PageUnwanted& pageUnwanted) override;

 private:
  void SetCell(ControlId list, int row, int column, std::wstring text);

  Win32MainWindow& window_;
  RequestThreads requests_;
};

}  // namespace velthorn
