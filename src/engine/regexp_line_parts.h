// A large subject split after line terminators into parts: the frame of a line-parallel
// search (the parts go to the threads of engine/worker_pool.h).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

// Below this many units a subject is searched whole: the threads would cost more than they
// save (measured with the post pattern: see bench/bench_posts_floor.sh).
inline constexpr std::size_t kLinePartsFromUnits = std::size_t{1} << 21;

// Where the parts start, in order, and the subject's end last: {0, size} for one part. With
// more than one thread a subject of `fromUnits` units or more (the product's: kLinePartsFromUnits;
// tests and fuzz targets split small subjects) is split into a few parts a thread (none
// shorter than a quarter of that size), each but the last ending just after a line terminator
// (\n, \r, U+2028, U+2029); a line is never split, so one long line stays one part.
std::vector<std::size_t> LineParts(std::u16string_view subject, unsigned threads,
                                   std::size_t fromUnits = kLinePartsFromUnits);

}  // namespace engine
