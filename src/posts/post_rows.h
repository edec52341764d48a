// The rows of velthorn-cli posts: one tab-separated UTF-8 line per post of a page, its four
// cells escaped (tab_separated.h). The lines are made in stretches of whole rows side by side
// on several threads, straight from the engine's match offsets, and written in page order a
// wave of stretches at a time, so that only one wave's lines are ever held.
#pragma once

#include <cstddef>
#include <cstdio>

#include "posts/layout_posts.h"

namespace velthorn::posts {

// Rows a thread makes at a time: large enough that the threads cost little, small enough that
// a thread slowed down by others holds its wave up little.
inline constexpr std::size_t kRowsPerStretch = 512;

// Writes the line of every post of `matches` to `out`, in page order: the same bytes on any
// number of threads (engine::RowThreads) and for any `rowsPerStretch` (from 1).
void WritePostRows(std::FILE* out, const PageMatches& matches, std::size_t rowsPerStretch = kRowsPerStretch);

}  // namespace velthorn::posts
