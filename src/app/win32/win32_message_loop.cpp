// Message loop with Esc and Tab handled for the whole window.
#include "app/win32/win32_message_loop.h"

namespace velthorn {

namespace {
bool IsInWindow(HWND mainWindow, HWND target) {
  return mainWindow != nullptr && IsWindow(mainWindow) && (target == mainWindow || IsChild(mainWindow, target));
}
}  // namespace

void DispatchWindowMessage(HWND mainWindow, MSG& message) {
  if (IsInWindow(mainWindow, message.hwnd)) {
    // Esc closes the window exactly as its close button does, wherever the focus is
    // (in-place editing of a list cell included).
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      PostMessageW(mainWindow, WM_CLOSE, 0, 0);
      return;
    }
    if (IsDialogMessageW(mainWindow, &message)) return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int RunMessageLoop(HWND mainWindow) {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchWindowMessage(mainWindow, message);
  return static_cast<int>(message.wParam);
}

void ProcessWaitingMessages(HWND mainWindow) {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (message.message == WM_QUIT) return;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
    DispatchWindowMessage(mainWindow, message);
  }
}

}  // namespace velthorn
