// Whole files on POSIX: the name is looked at with stat before anything opens it, the file is
// opened without waiting (O_NONBLOCK) and looked at again through the open descriptor (it may
// have been replaced meanwhile), then mapped when it is large or read. A stream the caller
// accepts is opened as any reader opens it, waiting for a named pipe's writer.
#include "runtime/whole_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/owned_descriptor.h"

namespace velthorn {

namespace {

// Below this a copy costs less than setting up and tearing down a mapping.
constexpr std::size_t kMapFrom = std::size_t{64} << 10;

std::string KindReason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a FIFO (named pipe), not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

bool Readable(mode_t mode, Opening opening) {
  if (S_ISREG(mode)) return true;
  return opening == Opening::FileOrStream && (S_ISFIFO(mode) || S_ISCHR(mode));
}

// Waits for a descriptor that was handed over in non-blocking mode to have data.
bool WaitReadable(int fd) {
  pollfd wanted{fd, POLLIN, 0};
  while (::poll(&wanted, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

WholeFile::~WholeFile() { Release(); }

void WholeFile::Release() {
  if (mapped_ != nullptr) ::munmap(const_cast<char*>(mapped_), mappedSize_);
  mapped_ = nullptr;
  mappedSize_ = 0;
  read_.clear();
  missing_ = false;
}

namespace {

// Fills `mapped`/`read` from the descriptor; the status is that of the descriptor.
bool ReadDescriptor(int fd, const struct stat& status, std::size_t limit, const char*& mapped,
                    std::size_t& mappedSize, std::string& read, std::string& problem) {
  const bool regular = S_ISREG(status.st_mode);
  if (regular && static_cast<std::uint64_t>(status.st_size) > limit) {
    problem = LargerThanReason(limit);
    return false;
  }
  const auto size = static_cast<std::size_t>(regular ? status.st_size : 0);
  // Mapped from offset 0 only: standard input may have been read from already.
  if (size >= kMapFrom && ::lseek(fd, 0, SEEK_CUR) == 0) {
    // Not populated at once: the pages are mapped as they are first read, by the threads that
    // read a large page side by side (populating 200 MB took 20 ms on one thread).
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view != MAP_FAILED) {
      mapped = static_cast<const char*>(view);
      mappedSize = size;
      return true;
    }
  }
  read.reserve(size);
  // Up to one byte beyond the bound, so that a pipe or a growing file is bounded too.
  char chunk[1 << 16];
  while (read.size() <= limit) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got > 0) {
      read.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitReadable(fd))) continue;
    problem = std::strerror(errno);
    return false;
  }
  if (read.size() > limit) {
    problem = LargerThanReason(limit);
    read.clear();
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The descriptor of the file, looked at before it is opened and again through the open
// descriptor (it may have been replaced meanwhile); -1 otherwise, with the reason.
int OpenChecked(const std::filesystem::path& file, Opening opening, struct stat& status, bool& missing,
                std::string& problem) {
  missing = false;
  if (::stat(file.c_str(), &status) != 0) {
    missing = errno == ENOENT;
    problem = std::strerror(errno);
    return -1;
  }
  if (!Readable(status.st_mode, opening)) {
    problem = KindReason(status.st_mode);
    return -1;
  }
  const int waiting = S_ISREG(status.st_mode) ? O_NONBLOCK : 0;
  OwnedDescriptor opened(::open(file.c_str(), O_RDONLY | waiting | O_NOCTTY | O_CLOEXEC));
  if (opened.Get() < 0) {
    missing = errno == ENOENT;
    problem = std::strerror(errno);
    return -1;
  }
  if (::fstat(opened.Get(), &status) != 0) {
    problem = std::strerror(errno);
    return -1;
  }
  if (!Readable(status.st_mode, opening) || (waiting != 0 && !S_ISREG(status.st_mode))) {
    problem = KindReason(status.st_mode);
    return -1;
  }
  return opened.Release();
}

}  // namespace

bool WholeFile::Read(const std::filesystem::path& file, std::size_t limit, std::string& problem, Opening opening) {
  Release();
  struct stat status {};
  const OwnedDescriptor opened(OpenChecked(file, opening, status, missing_, problem));
  if (opened.Get() < 0) return false;
  return ReadDescriptor(opened.Get(), status, limit, mapped_, mappedSize_, read_, problem);
}

FileInPieces::~FileInPieces() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool FileInPieces::Open(const std::filesystem::path& file, std::size_t limit, std::string& problem) {
  struct stat status {};
  const int fd = OpenChecked(file, Opening::RegularFileOnly, status, missing_, problem);
  if (fd < 0) return false;
  handle_ = fd;
  limit_ = limit;
  if (static_cast<std::uint64_t>(status.st_size) > limit) {
    problem = LargerThanReason(limit);
    return false;
  }
  return true;
}

long long FileInPieces::Read(char* buffer, std::size_t size, std::string& problem) {
  if (handle_ < 0) return 0;
  while (true) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = std::strerror(errno);
      return -1;
    }
    done_ += static_cast<std::size_t>(got);
    if (done_ > limit_) {  // a file that grew since it was looked at
      problem = LargerThanReason(limit_);
      return -1;
    }
    return got;
  }
}

bool WholeFile::ReadStandardInput(std::size_t limit, std::string& problem) {
  Release();
  struct stat status {};
  if (::fstat(STDIN_FILENO, &status) != 0) {
    problem = std::strerror(errno);
    return false;
  }
  return ReadDescriptor(STDIN_FILENO, status, limit, mapped_, mappedSize_, read_, problem);
}

}  // namespace velthorn
