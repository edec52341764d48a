// A file of this test process's own, open for writing and reading back, removed with this
// object. In place of std::tmpfile(), whose Windows runtime gave no file (or one another test
// program had) when test programs ran side by side.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/scratch_path.h"

namespace velthorn::testing {

class ScratchFile {
 public:
  ScratchFile() : path_(ScratchPath(NextName())) {
#ifdef _WIN32
    file_ = _wfopen(path_.c_str(), L"w+b");
#else
    file_ = std::fopen(path_.c_str(), "w+b");
#endif
  }
  ~ScratchFile() {
    if (file_ != nullptr) std::fclose(file_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  std::FILE* get() const { return file_; }

  // Every byte written so far; more may be written after.
  std::string Written() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string bytes;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) bytes.append(buffer, got);
    std::fseek(file_, 0, SEEK_END);  // so that writing may go on
    return bytes;
  }

 private:
  static std::u8string NextName() {
    static std::atomic<int> count{0};
    std::string name = "scratch_file_";
    name += std::to_string(count++);
    return std::u8string(name.begin(), name.end());
  }

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

}  // namespace velthorn::testing
