// How a large page is cut into parts of whole lines, each decoded and searched on its own by
// the readers that never hold the page decoded whole (the posts command's rows, watch's posts).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace velthorn::posts {

// Where the page's parts of whole lines start, and its end last: each part but the last holds
// at least `partBytes` and ends just after a line feed.
std::vector<std::size_t> LinePartStarts(std::string_view page, std::size_t partBytes);

}  // namespace velthorn::posts
