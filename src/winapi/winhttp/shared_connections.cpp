// libcurl locks each kind of shared data through these callbacks: one mutex per kind, so
// that a transfer looking for a connection never waits for another's name lookup.
#include "winapi/winhttp/shared_connections.h"

#include <array>
#include <mutex>

#include "winapi/winhttp/curl_library.h"

namespace standin::winhttp {

namespace {

struct Share {
  CURLSH* Handle = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> Locks;
};

void Lock(CURL*, curl_lock_data data, curl_lock_access, void* share) {
  static_cast<Share*>(share)->Locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].lock();
}

void Unlock(CURL*, curl_lock_data data, void* share) {
  static_cast<Share*>(share)->Locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].unlock();
}

Share* MakeShare() {
  auto* share = new Share;  // never deleted: see SharedConnections
  share->Handle = Curl().share_init();
  if (share->Handle == nullptr) return share;
  Curl().share_setopt(share->Handle, CURLSHOPT_LOCKFUNC, &Lock);
  Curl().share_setopt(share->Handle, CURLSHOPT_UNLOCKFUNC, &Unlock);
  Curl().share_setopt(share->Handle, CURLSHOPT_USERDATA, share);
  for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
    Curl().share_setopt(share->Handle, CURLSHOPT_SHARE, data);
  }
  return share;
}

}  // namespace

CURLSH* SharedConnections() {
  static Share* const share = MakeShare();
  return share->Handle;
}

}  // namespace standin::winhttp
