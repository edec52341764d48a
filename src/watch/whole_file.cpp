// Reads whole files through the C library, which names the reason of a
// failure; wide names on Windows, so that any Unicode file name works.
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

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

std::filesystem::path PathFromUtf8(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::size_t limit,
                                         std::string& problem, bool* missing) {
  if (missing != nullptr) *missing = false;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    if (missing != nullptr) *missing = true;
    problem = std::make_error_code(std::errc::no_such_file_or_directory).message();
    return std::nullopt;
  }
  if (error) {
    problem = error.message();
    return std::nullopt;
  }
  if (status.type() == std::filesystem::file_type::directory) {
    problem = "it is a directory";
    return std::nullopt;
  }
  const File opened = OpenFile(file, false);
  if (!opened) {
    problem = LastErrorText();
    return std::nullopt;
  }
  // Read up to one byte beyond the bound, so that a pipe or a growing file is bounded too.
  std::string bytes;
  char chunk[1 << 16];
  std::size_t got = 0;
  while (bytes.size() <= limit && (got = std::fread(chunk, 1, sizeof chunk, opened.get())) > 0) {
    bytes.append(chunk, got);
  }
  if (std::ferror(opened.get())) {
    problem = LastErrorText();
    return std::nullopt;
  }
  if (bytes.size() > limit) {
    problem = "it is larger than " + SizeText(limit);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace velthorn::watch
