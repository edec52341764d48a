// Room for a large text comes straight from whole pages. On Linux it is offered to the kernel
// for huge pages: memory touched for the first time is expensive page by page (on our
// machines about 0.65 ms per MB in 4 KB pages), and a page text is touched once, by its
// decoding, so one 2 MB page instead of 512 small ones makes that pass about twice as fast
// and freeing it nearly free.
#include "engine/unit_string.h"

#include <cstdlib>
#include <new>

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace engine {

namespace {
#ifndef _WIN32
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this size the text is not worth a page of its own.
constexpr std::size_t kLargeText = 2 * kHugePage;
#endif
}  // namespace

std::shared_ptr<UnitString> UnitString::ToFill(std::size_t capacity) {
  auto made = std::make_shared<UnitString>();
  const std::size_t bytes = (capacity == 0 ? 1 : capacity) * sizeof(char16_t);
  char16_t* units = nullptr;
#ifndef _WIN32
  if (bytes >= kLargeText) {
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    units = static_cast<char16_t*>(std::aligned_alloc(kHugePage, rounded));
    if (units != nullptr) ::madvise(units, rounded, MADV_HUGEPAGE);  // advice only: refused, nothing changes
  }
#endif
  if (units == nullptr) units = static_cast<char16_t*>(std::malloc(bytes));
  if (units == nullptr) throw std::bad_alloc();
  made->filled_.reset(units);
  return made;
}

void UnitString::Release::operator()(char16_t* units) const { std::free(units); }

}  // namespace engine
