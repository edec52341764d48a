// A buffer grows by half again at least, so that rows arrive in amortised linear time; realloc
// moves a large one by remapping its pages rather than copying them.
#include "posts/row_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "runtime/output_writes.h"

namespace velthorn::posts {

void RowBuffer::Grow(std::size_t bytes) {
  const std::size_t wanted = std::max(size_ + bytes, capacity_ + capacity_ / 2 + 4096);
  auto* grown = static_cast<char*>(std::realloc(data_.get(), wanted));
  if (grown == nullptr) throw std::bad_alloc();
  static_cast<void>(data_.release());
  data_.reset(grown);
  capacity_ = wanted;
}

void RowBuffer::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  size_ += bytes.size();
}

void RowBuffer::WriteTo(std::FILE* out) const { WriteOutput(out, View()); }

}  // namespace velthorn::posts
