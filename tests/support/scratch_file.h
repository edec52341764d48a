// A file for a test to write through a FILE* and read back, under a name of its own process
// (ScratchPath), removed when it goes: in place of std::tmpfile, which on Windows makes its
// file in the root of the drive under names that processes side by side share, so that one
// of them is refused the file ("Permission denied") now and then.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/scratch_path.h"

namespace velthorn::testing {

class ScratchFile {
 public:
  ScratchFile() : path_(ScratchPath(NextName())) {
#ifdef _WIN32
    file_ = ::_wfopen(path_.c_str(), L"w+b");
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

  // Null when the file could not be made.
  std::FILE* Get() const { return file_; }

  // Every byte written so far.
  std::string Content() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string bytes;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) bytes.append(chunk, got);
    return bytes;
  }

 private:
  static std::u8string NextName() {
    static int made = 0;
    std::string name = "scratch_file_";
    name += std::to_string(++made);
    return std::u8string(name.begin(), name.end());
  }

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

}  // namespace velthorn::testing
