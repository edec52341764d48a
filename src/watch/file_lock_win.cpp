// The lock on Windows: LockFileEx on the first byte of the lock file.
#include <windows.h>

#include <system_error>

#include "watch/file_lock.h"

namespace velthorn::watch {

namespace {

std::string SystemErrorText(DWORD code) { return std::error_code(static_cast<int>(code), std::system_category()).message(); }

}  // namespace

bool FileLock::Open(const std::filesystem::path& lockFile, Handle& handle, std::string& problem) {
  // Sharing is left open so that a second process can open the file while the first holds its
  // lock; the contention then shows in TryToLock as Busy, not here as a failure. OPEN_ALWAYS keeps
  // an existing file's content.
  handle = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return true;
  problem = SystemErrorText(GetLastError());
  return false;
}

FileLock::Try FileLock::TryToLock(Handle handle, std::string& problem) {
  OVERLAPPED start{};
  // Locks one byte at offset 0, which works on an empty file too, and returns at once: the waiting
  // is Take's.
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) return Try::Taken;
  const DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Try::Busy;
  problem = SystemErrorText(error);
  return Try::Failed;
}

// There is no separate unlock: the system drops the lock when the handle is closed.
void FileLock::Release(Handle handle) { CloseHandle(handle); }

}  // namespace velthorn::watch
