// While a fetch's request waits on the network the Win32 window goes on: the request runs on
// a thread of its own, and the window's thread handles the window's messages until it is done
// (the clock ticks, the window repaints, Esc, the close button and a second click work). The
// wait is given up at once when its page would never be shown, because the window is gone or
// a later click has overtaken the fetch: the request then ends on its own thread and its page
// is dropped.
#pragma once

#include "app/request_thread.h"
#include "app/win32/win32_main_window.h"

namespace velthorn {

// Runs the request on a thread of `threads` and handles the window's messages until it is
// done, or gives up waiting (the empty text) once the window is closed, the program is to end
// or pageUnwanted says so. Without a thread to be had, the request runs here.
Text RunAwayFromWindowThread(const PageRequest& request, Win32MainWindow& window, const PageUnwanted& pageUnwanted,
                             RequestThreads& threads);

}  // namespace velthorn
