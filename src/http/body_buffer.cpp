// The huge-page advice is only a hint: where the kernel declines it, nothing changes.
#include "http/body_buffer.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velthorn {

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
constexpr std::size_t kSteepGrowthLimit = 64 * 1024 * 1024;

// Called on freshly reserved, not yet touched storage.
void AdviseHugePages([[maybe_unused]] char* data, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t alignedBegin = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t alignedEnd = (begin + size) & ~(kHugePage - 1);
  if (alignedEnd > alignedBegin) {
    madvise(reinterpret_cast<void*>(alignedBegin), alignedEnd - alignedBegin, MADV_HUGEPAGE);
  }
#endif
}

ByteBuffer WithCapacity(std::size_t capacity) {
  ByteBuffer buffer;
  buffer.reserve(capacity);
  AdviseHugePages(buffer.data(), buffer.capacity());
  return buffer;
}

}  // namespace

void ReserveBodyRoom(ByteBuffer& buffer, std::size_t needed) {
  if (needed <= buffer.capacity()) return;
  // Room that is never written costs address space only, not memory, so the room grows
  // sixteen-fold while it is moderate: a 100 MB body is moved twice, 17 MB in all.
  const std::size_t factor = buffer.capacity() < kSteepGrowthLimit ? 16 : 2;
  ByteBuffer grown = WithCapacity(std::max(needed, factor * buffer.capacity()));
  grown.append(buffer);
  buffer.swap(grown);
}

ByteBuffer CopyOfBodyPrefix(const ByteBuffer& buffer, std::size_t count) {
  count = std::min(count, buffer.size());
  ByteBuffer copy = WithCapacity(count);
  copy.append(buffer, 0, count);
  return copy;
}

}  // namespace velthorn
