// The waiting for a lock, alike on both platforms: short tries, further apart as the wait
// goes on, each ended early by an interruption.
#include "watch/file_lock.h"

#include <algorithm>
#include <utility>

#include "watch/interruption.h"

namespace velthorn::watch {

// Opens the file once, then tries the lock on that one handle until it is taken, fails or time
// runs out. The first try comes before any look at the clock, so a wait of zero still makes one
// attempt.
std::optional<FileLock> FileLock::Take(const std::filesystem::path& lockFile, std::chrono::milliseconds wait,
                                       std::string& problem) {
  Handle handle = kNone;
  if (!Open(lockFile, handle, problem)) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause(5);
  while (true) {
    switch (TryToLock(handle, problem)) {
      case Try::Taken: return FileLock(handle);
      // No FileLock owns the handle yet, so each failing way out must release it by hand.
      case Try::Failed: Release(handle); return std::nullopt;
      case Try::Busy: break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The smaller of pause and time left keeps the last sleep from running past the end. An
    // interruption gives the same words as a wait that ran out.
    if (left.count() <= 0 || Interrupted() || WaitUnlessInterrupted(std::min(pause, left))) {
      Release(handle);
      problem = kLockHeldElsewhere;
      return std::nullopt;
    }
    // Pauses run 5, 10, 20, 40, 80, then 100 ms.
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
  }
}

// The source is left with kNone, so its destructor does not release the handle a second time.
FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) Release(handle_);
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

FileLock::~FileLock() {
  if (handle_ != kNone) Release(handle_);
}

}  // namespace velthorn::watch
