// A cut falls just after a byte below 0x80, where the code page's decoding of the parts one by
// one gives the units of the whole.
#include "posts/page_parts.h"

#include <algorithm>

#include "winapi/com/ansi_string.h"

namespace velthorn::posts {

std::vector<std::size_t> LinePartStarts(std::string_view page, std::size_t partBytes) {
  std::vector<std::size_t> starts{0};
  const std::size_t step = std::max<std::size_t>(partBytes, 1) - 1;
  while (step < page.size() - starts.back()) {
    const std::size_t cut = com::AnsiLineCutAfter(page, starts.back() + step);
    if (cut == std::string_view::npos || cut >= page.size()) break;
    starts.push_back(cut);
  }
  starts.push_back(page.size());
  return starts;
}

}  // namespace velthorn::posts
