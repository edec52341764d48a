// Room for a text is taken as it is, never filled first: its maker writes every unit once.
// Huge pages are not asked for: on our machines the kernel clears a fresh 2 MB page far more
// slowly at times than 512 small ones (and a page of a text is touched once, by its maker).
#include "engine/unit_string.h"

#include <cstdlib>
#include <new>

namespace engine {

std::shared_ptr<UnitString> UnitString::ToFill(std::size_t capacity) {
  auto made = std::make_shared<UnitString>();
  const std::size_t bytes = (capacity == 0 ? 1 : capacity) * sizeof(char16_t);
  auto* units = static_cast<char16_t*>(std::malloc(bytes));
  if (units == nullptr) throw std::bad_alloc();
  made->filled_.reset(units);
  return made;
}

void UnitString::Release::operator()(char16_t* units) const { std::free(units); }

}  // namespace engine
