// While a fetch's request waits on the network the Qt window goes on: the request runs on a
// thread of its own, and the window's thread runs an event loop until the request's end
// ends it (the clock ticks, the window repaints, Esc, the close button and a second click
// work). The wait is given up at once when its page would never be shown, because the
// window is closed, the program is ending or a later click has overtaken the fetch: the
// request then ends on its own thread and its page is dropped.
#pragma once

#include "app/qt/qt_main_window.h"
#include "app/request_thread.h"

namespace velthorn {

// Runs the request on a thread of `threads` and handles the window's events until it is
// done, or gives up waiting (the empty text) once the window is closed, the program is to
// end or pageUnwanted says so, asked whenever the events waiting have been handled. Without
// a thread to be had, the request runs here.
Text RunAwayFromWindowThread(const PageRequest& request, const MainWindow& window, const PageUnwanted& pageUnwanted,
                             RequestThreads& threads);

}  // namespace velthorn
