// The replacement on POSIX: mkostemp creates the temporary file exclusively (O_EXCL, so a
// link planted at its name is never followed), fchmod gives it the old file's mode, fsync
// puts it on the disk before rename(2) makes it the file, and the folder is synced after.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/owned_descriptor.h"
#include "watch/file_replacement.h"

namespace velthorn::watch {

namespace {

constexpr mode_t kNewFileMode = 0600;

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    written += static_cast<std::size_t>(count);
  }
  return true;
}

// The rename itself on the disk too, so that a crash soon after leaves the new content.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The mode open(2) would give a new file of mode 0666. umask(2) can only be read by setting
// it: it is put back at once, and watch writes its files once its fetches have ended.
mode_t UmaskMode() {
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool ReplaceWholeFile(const std::filesystem::path& target, const std::string& bytes, std::string& problem,
                      NewFileReaders readers) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  mode_t mode = readers == NewFileReaders::OwnerAlone ? kNewFileMode : UmaskMode();
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) mode = existing.st_mode & 07777;

  std::string temporary = (folder / target.filename()).string() + kTemporaryInfix + "XXXXXX";
  OwnedDescriptor written(::mkostemp(temporary.data(), O_CLOEXEC));
  if (written.Get() < 0) {
    problem = std::strerror(errno);
    return false;
  }
  bool done = ::fchmod(written.Get(), mode) == 0 && WriteAll(written.Get(), bytes) && ::fsync(written.Get()) == 0;
  done = written.Close() && done;
  if (done) done = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!done) {
    problem = std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace velthorn::watch
