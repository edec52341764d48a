// Whole files read in one piece with a bound: 配置.ini, watch's state, the pages of posts and
// match. One way to open a file by its UTF-8 name (wide on Windows); only regular files are
// read, so a FIFO or a device is refused at once instead of waiting for a writer for ever,
// unless the caller reads a stream the user named on purpose (posts <(curl ...)).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velthorn {

// A file name that arrived in UTF-8 (the command line on every platform) as a path.
std::filesystem::path PathFromUtf8(const std::string& name);

// What a name may stand for: a regular file only (configuration, state: a FIFO there would
// hold a round for ever), or also a stream such as a pipe or a device, read to its end as
// standard input is (the inputs the user names on the command line).
enum class Opening { RegularFileOnly, FileOrStream };

// Large files are mapped rather than copied, so that a page costs no buffer of its own.
class WholeFile {
 public:
  WholeFile() = default;
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Every byte of the regular file, zero bytes included, when it holds at most `limit`;
  // false otherwise, with the reason in `problem` ("No such file or directory", "it is a
  // directory", "it is a FIFO (named pipe), not a regular file", "it is larger than 1 MiB", ...).
  // With Opening::FileOrStream a pipe or a device is read to its end instead, waiting for
  // its writer as any reader of a named pipe does; a directory or a socket is still refused.
  bool Read(const std::filesystem::path& file, std::size_t limit, std::string& problem,
            Opening opening = Opening::RegularFileOnly);
  // Every byte of standard input (a pipe, a terminal or a file), unchanged on every platform.
  bool ReadStandardInput(std::size_t limit, std::string& problem);

  // The last Read failed because there is no file of that name.
  bool Missing() const { return missing_; }
  std::string_view Bytes() const { return mapped_ != nullptr ? std::string_view(mapped_, mappedSize_) : read_; }

 private:
  void Release();

  const char* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
  std::string read_;
  bool missing_ = false;
};

// A regular file read a piece at a time, looked at and opened as WholeFile::Read does, for a
// reader that never needs all of it at once (watch's state of many threads).
class FileInPieces {
 public:
  FileInPieces() = default;
  ~FileInPieces();
  FileInPieces(const FileInPieces&) = delete;
  FileInPieces& operator=(const FileInPieces&) = delete;

  // False where WholeFile::Read would be, with the same reasons.
  bool Open(const std::filesystem::path& file, std::size_t limit, std::string& problem);
  bool Missing() const { return missing_; }
  // The next piece, at most `size` bytes, into `buffer`: its length, 0 at the end, -1 once
  // reading failed or went beyond the bound (the reason in `problem`).
  long long Read(char* buffer, std::size_t size, std::string& problem);

 private:
  std::intptr_t handle_ = -1;  // the descriptor (a HANDLE on Windows)
  std::size_t limit_ = 0;
  std::size_t done_ = 0;
  bool missing_ = false;
};

// "it is larger than 1 MiB": the reason given for a file beyond the bound.
std::string LargerThanReason(std::size_t limit);

}  // namespace velthorn
