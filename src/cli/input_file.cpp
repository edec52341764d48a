// Reads whole inputs in binary mode: a page is taken as served, zero bytes included.
#include "cli/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace velthorn::cli {

namespace {
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
}  // namespace

std::optional<std::string> ReadInputBytes(const std::string& name, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> opened;
  std::FILE* file = stdin;
  if (name != "-") {
    opened.reset(std::fopen(name.c_str(), "rb"));
    if (!opened) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    file = opened.get();
  }
  std::string bytes;
  // A regular file is read in one piece; a pipe or terminal in growing steps.
  struct stat status {};
  if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    bytes.resize(static_cast<std::size_t>(status.st_size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  }
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  if (std::ferror(file)) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace velthorn::cli
