// The lock on POSIX: flock(2) on a descriptor of the lock file, opened without following a
// link planted at its name.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "watch/file_lock.h"

namespace velthorn::watch {

bool FileLock::Open(const std::filesystem::path& lockFile, Handle& handle, std::string& problem) {
  handle = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (handle >= 0) return true;
  problem = std::strerror(errno);
  return false;
}

FileLock::Try FileLock::TryToLock(Handle handle, std::string& problem) {
  while (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Try::Busy;
    problem = std::strerror(errno);
    return Try::Failed;
  }
  return Try::Taken;
}

void FileLock::Release(Handle handle) { ::close(handle); }

}  // namespace velthorn::watch
