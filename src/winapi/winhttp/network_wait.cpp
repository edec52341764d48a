// The calling thread's wait hook and the wait on libcurl's sockets around it.
#include "winapi/winhttp/network_wait.h"

#include <algorithm>

#include "winapi/winhttp/curl_library.h"

namespace standin {

namespace {
thread_local const NetworkWaitHook* threadHook = nullptr;
}  // namespace

ScopedNetworkWaitHook::ScopedNetworkWaitHook(NetworkWaitHook hook) : hook_(std::move(hook)), previous_(threadHook) {
  threadHook = &hook_;
}

ScopedNetworkWaitHook::~ScopedNetworkWaitHook() { threadHook = previous_; }

namespace winhttp {

bool WaitOnNetwork(CURLM* multi, int waitMs) {
  const NetworkWaitHook* hook = threadHook;
  if (hook == nullptr || !*hook) {
    Curl().multi_poll(multi, nullptr, 0, waitMs, nullptr);
    return true;
  }
  Curl().multi_poll(multi, nullptr, 0, std::min(waitMs, kHookedWaitSliceMs), nullptr);
  // The hook may run a whole nested request of this thread before it answers.
  return (*hook)() == NetworkWait::kGoOn;
}

}  // namespace winhttp
}  // namespace standin
