// Work on a thread of its own that nobody joins: whoever started it may stop waiting for it,
// so the work must own (or share) everything it touches.
#pragma once

#include <functional>

namespace velthorn {

// Starts a copy of the work on a new thread, which ends when the work returns. False when the
// system gives no thread: the work has not run then.
bool StartDetachedThread(const std::function<void()>& work);

}  // namespace velthorn
