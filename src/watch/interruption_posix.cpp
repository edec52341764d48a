// SIGINT and SIGTERM set a flag and write a byte into a pipe of our own, on which the
// waiting polls, so a signal ends the wait at once.
#include "watch/interruption.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace velthorn::watch {

namespace {

volatile sig_atomic_t interrupted = 0;  // the signal that came, or 0
int wakeRead = -1;
int wakeWrite = -1;

extern "C" void OnInterruption(int signal) {
  const int savedErrno = errno;
  interrupted = signal;
  const char byte = 1;
  if (wakeWrite >= 0) {
    const ssize_t written = ::write(wakeWrite, &byte, 1);  // a full pipe already wakes the waiting
    static_cast<void>(written);
  }
  errno = savedErrno;
}

}  // namespace

void CatchInterruptions() {
  if (wakeRead < 0) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead = ends[0];
      wakeWrite = ends[1];
    }
  }
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return interrupted != 0; }

bool WaitUnlessInterrupted(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (!Interrupted()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (wakeRead < 0) {
      // No pipe to wake us: look at the flag every tenth of a second.
      ::usleep(100000);
      continue;
    }
    pollfd wake{wakeRead, POLLIN, 0};
    ::poll(&wake, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
  }
  return true;
}

void EndAsInterrupted() {
  const int signal = interrupted != 0 ? interrupted : SIGTERM;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace velthorn::watch
