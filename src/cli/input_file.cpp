// A regular file is mapped (POSIX) or read in one piece; a pipe or terminal is read in
// growing steps. Binary mode throughout: a page is taken as served, zero bytes included.
#include "cli/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace velthorn::cli {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string TooLarge(std::size_t maxBytes) {
  return "larger than " + std::to_string(maxBytes >> 20) + " MiB (" + std::to_string(maxBytes) +
         " bytes), the largest page the tool reads";
}

}  // namespace

InputBytes::~InputBytes() {
#ifndef _WIN32
  if (mapped_ != nullptr) ::munmap(const_cast<char*>(mapped_), mappedSize_);
#endif
}

bool InputBytes::Read(const std::string& name, std::size_t maxBytes, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> opened;
  std::FILE* file = stdin;
  if (name != "-") {
    opened.reset(std::fopen(name.c_str(), "rb"));
    if (!opened) {
      error = std::strerror(errno);
      return false;
    }
    file = opened.get();
  }
  struct stat status {};
  const bool regular = ::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode);
  if (regular && static_cast<std::uint64_t>(status.st_size) > maxBytes) {
    error = TooLarge(maxBytes);
    return false;
  }
#ifndef _WIN32
  if (regular && status.st_size > 0 && std::ftell(file) == 0) {
    // Mapped from the offset 0 of the file (standard input may have been read from already).
    void* mapped = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                          ::fileno(file), 0);
    if (mapped != MAP_FAILED) {
      mapped_ = static_cast<const char*>(mapped);
      mappedSize_ = static_cast<std::size_t>(status.st_size);
      return true;
    }
  }
#endif
  if (regular && status.st_size > 0) {
    read_.resize(static_cast<std::size_t>(status.st_size));
    read_.resize(std::fread(read_.data(), 1, read_.size(), file));
  }
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    if (read_.size() + got > maxBytes) {
      error = TooLarge(maxBytes);
      return false;
    }
    read_.append(buffer, got);
  }
  if (std::ferror(file)) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace velthorn::cli
