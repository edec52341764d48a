// The ways the readers of a page read part by part share it out, for tests that hold every
// way to the same result.
#pragma once

#include <cstdint>

#include "posts/post_rows.h"

namespace velthorn::testing {

// The ways a page is shared out, on 4 threads: the product's (small pages take one thread), a
// part for every line, parts of a few lines, and the page searched whole (one part), its rows
// in stretches of one row and of a few.
struct SharedOut {
  const char* Name;
  unsigned Threads;
  posts::PostRowsSplit Split;
};
const SharedOut kSharings[] = {
    {"the product's", 0, {}},
    {"a part a line", 4, {.PartBytes = 1, .BytesPerThread = 1, .RowsPerStretch = 1}},
    {"parts of a few lines", 4, {.PartBytes = 700, .BytesPerThread = 1, .RowsPerStretch = 7}},
    {"whole, a row a stretch", 4, {.PartBytes = SIZE_MAX, .BytesPerThread = 1, .RowsPerStretch = 1}},
    {"whole, a few rows a stretch", 4, {.PartBytes = SIZE_MAX, .BytesPerThread = 1, .RowsPerStretch = 2999}},
};

}  // namespace velthorn::testing
