// Control texts through the window text, the list through list-view messages, message
// boxes through MessageBoxW, a request through the wait that pumps messages; all texts cross
// as code page 936.
#include "app/win32/win32_window_operations.h"

#include <commctrl.h>

#include <string>

#include "app/win32/win32_message_loop.h"
#include "app/win32/win32_request_wait.h"
#include "runtime/win32/win32_text.h"
#include "winapi/com/ansi_string.h"

namespace velthorn {

Text Win32WindowOperations::ReadControlText(ControlId control) {
  HWND window = window_.Control(control);
  if (window == nullptr) return {};
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return TextFromWide(text);
}

void Win32WindowOperations::WriteControlText(ControlId control, const Text& text) {
  if (HWND window = window_.Control(control)) SetWindowTextW(window, WideFromText(text).c_str());
}

void Win32WindowOperations::ListDeleteAllRows(ControlId list) {
  if (HWND window = window_.Control(list)) SendMessageW(window, LVM_DELETEALLITEMS, 0, 0);
}

int Win32WindowOperations::ListInsertRow(ControlId list) {
  HWND window = window_.Control(list);
  if (window == nullptr) return -1;
  LVITEMW row{};
  row.mask = LVIF_TEXT;
  row.iItem = static_cast<int>(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0));
  row.pszText = const_cast<wchar_t*>(L"");
  return static_cast<int>(SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
}

void Win32WindowOperations::ListSetCellText(ControlId list, int row, int column, const Text& text) {
  SetCell(list, row, column, WideFromText(text));
}

void Win32WindowOperations::ListSetCellUnits(ControlId list, int row, int column, std::u16string_view units) {
  if (!com::AnsiKeepsString(units)) return ListSetCellText(list, row, column, com::AnsiFromString(units));
  SetCell(list, row, column, std::wstring(units.begin(), units.end()));
}

void Win32WindowOperations::SetCell(ControlId list, int row, int column, std::wstring wide) {
  HWND window = window_.Control(list);
  if (window == nullptr || row < 0 || column < 0) return;
  LVITEMW cell{};
  cell.iSubItem = column;
  cell.pszText = wide.data();
  SendMessageW(window, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

void Win32WindowOperations::ShowMessageBox(const Text& text, int style) {
  if (window_.IsClosed()) return;
  MessageBoxW(nullptr, WideFromText(text).c_str(), kMessageBoxCaption, static_cast<UINT>(style) | MB_TASKMODAL);
}

void Win32WindowOperations::ProcessPendingMessages() { ProcessWaitingMessages(window_.Handle()); }

Text Win32WindowOperations::RunPageRequest(const PageRequest& request, const PageUnwanted& pageUnwanted) {
  return RunAwayFromWindowThread(request, window_, pageUnwanted, requests_);
}

}  // namespace velthorn
