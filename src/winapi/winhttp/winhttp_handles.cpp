// Handle values are counters, not addresses: nothing ever reads memory through a handle.
#include "winapi/winhttp/winhttp_handles.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace standin::winhttp {

namespace {

// Guards both the counter and the table; every function below that touches them takes it first.
std::mutex tableMutex;
std::uintptr_t nextHandle = 0x10000;

std::map<std::uintptr_t, std::shared_ptr<HandleObject>>& Table() {
  static std::map<std::uintptr_t, std::shared_ptr<HandleObject>> table;
  return table;
}

}  // namespace

HINTERNET RegisterHandle(std::shared_ptr<HandleObject> object) {
  std::lock_guard<std::mutex> lock(tableMutex);
  // Counts up before use, so the first handle is 0x10004 and the next 0x10008. Closing does not
  // give a value back, which keeps a stale handle from naming a newer object.
  nextHandle += 4;
  Table().emplace(nextHandle, std::move(object));
  return reinterpret_cast<HINTERNET>(nextHandle);
}

// The shared pointer is copied under the lock, so the object stays alive for the caller even if
// another thread closes the handle meanwhile.
std::shared_ptr<HandleObject> FindAnyHandle(HINTERNET handle) {
  std::lock_guard<std::mutex> lock(tableMutex);
  auto found = Table().find(reinterpret_cast<std::uintptr_t>(handle));
  return found == Table().end() ? nullptr : found->second;
}

bool CloseHandle(HINTERNET handle) {
  std::shared_ptr<HandleObject> closing;  // destroyed outside the lock (a request ends its transfer)
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto found = Table().find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == Table().end()) return false;
    // Taking the reference out before erasing keeps the erase from destroying the object under the
    // lock.
    closing = std::move(found->second);
    Table().erase(found);
  }
  return true;
}

std::size_t OpenHandleCount() {
  std::lock_guard<std::mutex> lock(tableMutex);
  return Table().size();
}

}  // namespace standin::winhttp
