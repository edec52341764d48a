// Replaces whole files through the C library, which names the reason of a failure; wide
// names on Windows, so that any Unicode file name works.
#include "watch/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace velthorn::watch {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenFile(const std::filesystem::path& file, bool forWriting) {
#ifdef _WIN32
  return File(_wfopen(file.c_str(), forWriting ? L"wb" : L"rb"));
#else
  return File(std::fopen(file.c_str(), forWriting ? "wb" : "rb"));
#endif
}

std::string LastErrorText() { return std::strerror(errno); }

// Data and metadata on the disk before the rename makes them the file's content.
bool FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return ::fsync(::fileno(file)) == 0;
#endif
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

}  // namespace

bool ReplaceWholeFile(const std::filesystem::path& file, const std::string& bytes, std::string& problem) {
  std::filesystem::path temporary = file;
  temporary += ".tmp-" + std::to_string(ProcessId());
  File written = OpenFile(temporary, true);
  if (!written) {
    problem = LastErrorText();
    return false;
  }
  std::string failure;
  if (std::fwrite(bytes.data(), 1, bytes.size(), written.get()) != bytes.size() || !FlushToDisk(written.get())) {
    failure = LastErrorText();
  }
  if (std::fclose(written.release()) != 0 && failure.empty()) failure = LastErrorText();
  if (!failure.empty()) {
    problem = failure;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) {
    problem = error.message();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace velthorn::watch
