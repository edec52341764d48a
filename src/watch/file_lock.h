// An exclusive lock that one process at a time holds on a file (flock on POSIX, LockFileEx on
// Windows): the system releases it when the holder ends, however it ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace velthorn::watch {

class FileLock {
 public:
  // Takes the lock of `lockFile`, made (mode 0600) when missing, waiting up to `wait` for a
  // holder to let go, and less when an interruption comes (Interrupted()). Null when it
  // could not be had, with the reason ("held by another process" when the wait ran out).
  static std::optional<FileLock> Take(const std::filesystem::path& lockFile, std::chrono::milliseconds wait,
                                      std::string& problem);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock();  // lets go
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
#ifdef _WIN32
  using Handle = void*;  // a HANDLE
  static inline const Handle kNone = reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1));
#else
  using Handle = int;
  static constexpr Handle kNone = -1;
#endif
  explicit FileLock(Handle handle) : handle_(handle) {}

  // The platform's part (file_lock_posix.cpp, file_lock_win.cpp).
  enum class Try { Taken, Busy, Failed };
  static bool Open(const std::filesystem::path& lockFile, Handle& handle, std::string& problem);
  static Try TryToLock(Handle handle, std::string& problem);
  static void Release(Handle handle);

  Handle handle_ = kNone;
};

// The words for a lock whose wait ran out.
inline constexpr const char* kLockHeldElsewhere = "held by another process";

}  // namespace velthorn::watch
