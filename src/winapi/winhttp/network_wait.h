// What the WinHTTP stand-in does while one of its calls waits on the network. Without a
// hook the call simply waits; a window thread installs one that keeps its window going
// (handles the window's events) and can give the wait up, which fails the call at the
// stage it was in, as a broken connection would.
#pragma once

#include <functional>

#ifndef _WIN32
typedef void CURLM;

namespace standin {

enum class NetworkWait { kGoOn, kGiveUp };

// Runs between short waits on the network, on the thread that installed it.
using NetworkWaitHook = std::function<NetworkWait()>;

// Installs the hook for the calling thread for the lifetime of this object; the thread's
// previous hook (or none) is in force again afterwards. Other threads keep their own.
class ScopedNetworkWaitHook {
 public:
  explicit ScopedNetworkWaitHook(NetworkWaitHook hook);
  ~ScopedNetworkWaitHook();
  ScopedNetworkWaitHook(const ScopedNetworkWaitHook&) = delete;
  ScopedNetworkWaitHook& operator=(const ScopedNetworkWaitHook&) = delete;

 private:
  NetworkWaitHook hook_;
  const NetworkWaitHook* previous_;
};

namespace winhttp {

// The longest single wait on the network while a hook is installed, so that the window's
// events are handled at least this often.
inline constexpr int kHookedWaitSliceMs = 20;

// Waits up to waitMs for activity on the transfer's sockets; with a hook, for at most one
// slice, then runs the hook. False when the hook gave up the wait.
bool WaitOnNetwork(CURLM* multi, int waitMs);

}  // namespace winhttp
}  // namespace standin
#endif
