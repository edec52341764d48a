// Ctrl+C, Ctrl+Break and the console's close set a flag and an event that the waiting
// waits on; the console's handler runs on a thread of its own.
#include "watch/interruption.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace velthorn::watch {

namespace {

std::atomic<bool> interrupted{false};
HANDLE wakeEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
  interrupted = true;
  if (wakeEvent != nullptr) SetEvent(wakeEvent);
  return TRUE;
}

}  // namespace

void CatchInterruptions() {
  if (wakeEvent == nullptr) wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool Interrupted() { return interrupted; }

bool WaitUnlessInterrupted(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (!Interrupted()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const DWORD slice = static_cast<DWORD>(std::min<long long>(left.count(), 1000));
    if (wakeEvent != nullptr) {
      WaitForSingleObject(wakeEvent, slice);
    } else {
      Sleep(std::min<DWORD>(slice, 100));
    }
  }
  return true;
}

void EndAsInterrupted() {
  // What a console program ended by Ctrl+C leaves as its exit status.
  constexpr UINT kControlCExit = 0xC000013A;
  TerminateProcess(GetCurrentProcess(), kControlCExit);
  ExitProcess(kControlCExit);
}

}  // namespace velthorn::watch
