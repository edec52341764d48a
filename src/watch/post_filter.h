// Which new posts a watch tells of: those by one of the authors named, those in which a
// pattern of the RegExp dialect finds something, or both. What is not told is still seen,
// so taking a filter away never brings old posts back as new.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "seams/text_types.h"

namespace velthorn::watch {

// The column that holds the author in every layout.
inline constexpr std::size_t kAuthorColumn = 1;

struct PostFilter {
  std::vector<std::string> Authors;  // UTF-8; a post by any of them passes
  std::optional<Text> Pattern;       // code page 936; letter case ignored, as in `match`
  bool Any() const { return !Authors.empty() || Pattern.has_value(); }
};

// Why the pattern cannot filter (it does not run); empty when it can.
std::string FilterPatternProblem(const Text& pattern);

// Whether a post with these cells (UTF-8) passes: its author is one of the authors named, and
// the pattern finds something in one of its cells. An empty filter passes every post.
bool PassesFilter(const PostFilter& filter, const std::array<std::string, 4>& cells);

}  // namespace velthorn::watch
