// Test helper: waits on a thread of its own for a message box of this process with the
// given caption, reads its text and closes it with OK, so code that shows a box can run to
// its end inside a test.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "winapi/system/code_page_win.h"

namespace velthorn::testing {

class MessageBoxReader {
 public:
  // onShown, when given, sees the text while the box is still open.
  explicit MessageBoxReader(std::wstring caption, std::function<void(const std::wstring&)> onShown = {})
      : caption_(std::move(caption)), onShown_(std::move(onShown)), thread_([this] { Watch(); }) {}
  ~MessageBoxReader() {
    stop_ = true;
    thread_.join();
  }
  MessageBoxReader(const MessageBoxReader&) = delete;
  MessageBoxReader& operator=(const MessageBoxReader&) = delete;

  // The text of the box once it has been closed (empty until then); waits up to ten seconds.
  std::wstring WaitForText() {
    for (int tick = 0; tick < 1000 && !closed_; ++tick) Sleep(10);
    return closed_ ? text_ : std::wstring();
  }

 private:
  void Watch() {
    while (!stop_) {
      HWND box = FindWindowW(L"#32770", caption_.c_str());
      wchar_t text[1024] = {};
      // The box is found as soon as it exists; its text is read once it is on screen.
      if (box != nullptr && GetWindowThreadProcessId(box, nullptr) != GetCurrentThreadId() && IsWindowVisible(box) &&
          GetDlgItemTextW(box, 0xFFFF, text, static_cast<int>(sizeof text / sizeof text[0])) > 0) {
        text_ = text;
        if (onShown_) onShown_(text_);
        closed_ = true;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(10);
    }
  }

  std::wstring caption_;
  std::function<void(const std::wstring&)> onShown_;
  std::wstring text_;
  std::atomic<bool> closed_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// UTF-8 form of a wide text, for messages on stderr.
inline std::string Utf8(const std::wstring& wide) { return CodePageFromWide(CP_UTF8, wide); }

}  // namespace velthorn::testing
