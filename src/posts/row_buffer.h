// The bytes of rows as one thread makes them: room is asked for first and written in place,
// so that a cell goes in without a call per character and nothing is filled before it is
// written. A buffer keeps its room when emptied, for the next rows its thread makes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace velthorn::posts {

class RowBuffer {
 public:
  // Room for at least `bytes` more at the end: write them from the pointer given, then say
  // where the writing ended with Written.
  char* Room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) Grow(bytes);
    return data_.get() + size_;
  }
  void Written(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

  void Append(std::string_view bytes);
  void Append(char byte) {
    *Room(1) = byte;
    ++size_;
  }

  std::string_view View() const { return {data_.get(), size_}; }
  // Writes the bytes to `out` (nothing at all for none).
  void WriteTo(std::FILE* out) const;
  std::size_t Size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  struct Free {
    void operator()(char* bytes) const { std::free(bytes); }
  };
  void Grow(std::size_t bytes);

  std::unique_ptr<char, Free> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace velthorn::posts
