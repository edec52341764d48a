// The rows of velthorn-cli posts: one tab-separated UTF-8 line per post of a page, its four
// cells escaped (tab_separated.h), read straight from the engine's match offsets into buffers
// each thread owns, and written in page order.
//
// Where every match of the pattern lies within a line, the page is read in parts of whole
// lines: each part is decoded, searched and made into rows on its own by whichever thread
// takes it, so that the page is never held decoded whole and the rows are written while the
// later parts are still being read. Otherwise (a page of one long line, a pattern whose
// matches may cross lines) the page is decoded whole on several threads, searched, and its
// rows made from the matches in stretches side by side.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "engine/regexp_matcher.h"
#include "posts/layout_posts.h"
#include "seams/text_types.h"

namespace velthorn::posts {

// A part of a page holds about this many bytes of whole lines: its text decoded, and its rows,
// stay in a core's own cache while the next step reads them.
inline constexpr std::size_t kPartBytes = std::size_t{256} << 10;
// A page takes at most one thread for each this many bytes: below it a thread costs more than
// the part of the page it would read (measured with bench/bench_posts_floor.sh).
inline constexpr std::size_t kBytesPerThread = std::size_t{2} << 20;
// Rows a thread makes at a time from the matches of a page searched whole: large enough that
// the threads cost little, small enough that a thread slowed down by others holds the rest up
// little.
inline constexpr std::size_t kRowsPerStretch = 512;

// How a page is shared out; the rows are the same bytes for any of these (from 1).
struct PostRowsSplit {
  std::size_t PartBytes = kPartBytes;
  std::size_t BytesPerThread = kBytesPerThread;
  std::size_t RowsPerStretch = kRowsPerStretch;
};

// How many threads a page of `pageBytes` is read on (engine::SearchThreads at most).
unsigned PageThreads(std::size_t pageBytes, const PostRowsSplit& split = {});

struct PostRowsOutcome {
  bool Ran = false;  // false: the pattern did not run, Failure says why (code page 936), no row written
  Text Failure;
  std::size_t Count = 0;  // the rows written
};

// Runs the layout's pattern over the page text (code page 936, only read) as PageMatches does
// and writes the line of every post to `out` in page order: the same bytes on any number of
// threads (engine::SearchThreads) and for any split.
PostRowsOutcome WritePagePostRows(std::FILE* out, const PostLayout& layout, std::string_view pageText,
                                  const engine::SearchChoice& search = {}, const PostRowsSplit& split = {});

// Writes the line of every post of matches found already, in page order, on as many threads
// as a search takes: the same bytes for any `rowsPerStretch` (from 1).
void WritePostRows(std::FILE* out, const PageMatches& matches, std::size_t rowsPerStretch = kRowsPerStretch);

}  // namespace velthorn::posts
