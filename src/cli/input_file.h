// The bytes of a command's input: a file, or standard input for "-". A regular file is
// mapped into memory rather than copied, so that a large page costs no buffer of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velthorn::cli {

class InputBytes {
 public:
  InputBytes() = default;
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  // Every byte of the file (of standard input for "-"), zero bytes included; false when it
  // cannot be read or holds more than maxBytes, with the reason in `error`.
  bool Read(const std::string& name, std::size_t maxBytes, std::string& error);

  std::string_view Bytes() const { return mapped_ != nullptr ? std::string_view(mapped_, mappedSize_) : read_; }

 private:
  const char* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
  std::string read_;
};

}  // namespace velthorn::cli
