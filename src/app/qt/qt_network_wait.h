// While a fetch waits on the network the window goes on: the WinHTTP stand-in's wait hook
// handles the window's events between short waits (the clock ticks, the window repaints,
// Esc, the close button and a second click work), and gives the wait up once the window is
// closed or a later click has overtaken the fetch, so neither waits for the server.
#pragma once

#include <functional>

#include "app/qt/qt_main_window.h"
#include "winapi/winhttp/network_wait.h"

namespace velthorn {

class WindowAliveDuringNetworkWaits {
 public:
  // For the calling thread, the window thread, while this object lives. fetchOvertaken
  // tells whether the innermost running fetch has been overtaken by a later click.
  WindowAliveDuringNetworkWaits(MainWindow& window, std::function<bool()> fetchOvertaken);

 private:
  standin::ScopedNetworkWaitHook hook_;
};

}  // namespace velthorn
