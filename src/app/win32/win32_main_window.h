// MainWindow in plain Win32: one window class, the thirteen controls with the window's
// settings, the one-second timer and the four events. It only draws and forwards events;
// the logic lives in the handlers, reached through the callbacks below.
#pragma once

#include <windows.h>

#include <functional>
#include <map>

#include "seams/window_operations.h"

namespace velthorn {

class Win32MainWindow {
 public:
  // The window's outer size, frame and title bar included.
  static constexpr int kOuterWidth = 377;
  static constexpr int kOuterHeight = 428;
  static constexpr UINT kClockIntervalMs = 1000;
  // The programs' icon among the resources of the program that makes the window
  // (packaging/velthorn.rc.in): the emblem the Qt window draws, drawn once for both.
  static constexpr WORD kIconResource = 1;

  struct Handlers {
    std::function<void()> ClockTick;
    std::function<void()> FetchButton1Click;
    std::function<void()> FetchButton2Click;
  };

  Win32MainWindow() = default;
  ~Win32MainWindow();
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // Builds the window hidden, then its controls in ascending order of their ids; the timer
  // starts counting now. False when the window cannot be made.
  bool Create(HINSTANCE instance);
  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

  // Shows the window centred on the full primary screen and puts the focus in it.
  void ShowCentred();

  HWND Handle() const { return window_; }
  // The control's window; null for the timer and once the window is gone.
  HWND Control(ControlId id) const;
  // True once the window has been destroyed: from then on it is gone for the handlers.
  bool IsClosed() const { return closed_; }
  // True while a fetch button's handler runs: the busy cursor shows over the window.
  bool FetchRunning() const { return fetchesRunning_ > 0; }

  // Screen position that centres the window on a full screen of that size.
  static POINT CentredPosition(int screenWidth, int screenHeight);

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls(HINSTANCE instance);
  void Raise(const std::function<void()>& handler) const;
  // A fetch button's handler, with the busy cursor while it runs (nested fetches included).
  void RaiseFetch(const std::function<void()>& handler);
  // Shows the cursor that the window's state asks for now, where the pointer is over the
  // window, instead of at the pointer's next move.
  void RefreshCursor() const;

  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  std::map<ControlId, HWND> controls_;
  Handlers handlers_;
  bool closed_ = false;
  int fetchesRunning_ = 0;
};

}  // namespace velthorn
