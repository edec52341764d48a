// On POSIX the code page 936 tables do the work, in one pass each way. A large page is decoded
// in parts at once (one for each thread a search takes), split where a character starts
// (AnsiCutAfter), a page of one long line too: each part first counts its units, then decodes
// straight into its own stretch of the shared string.
// Memory touched for the first time is the larger cost of decoding a page (the kernel clears
// it page by page), and the parts share that too.
#include "winapi/com/ansi_string.h"

#include <algorithm>
#include <vector>

#include "engine/worker_pool.h"
#include "engine/search_threads.h"
#include "winapi/codepage/code_page_936_table.h"

namespace com {

namespace {

constexpr std::size_t kShortUnits = 32;
constexpr std::size_t kShortText = 1024;
// Below this size a text is decoded on one thread: the threads would cost more than they save.
constexpr std::size_t kPartsFromBytes = std::size_t{1} << 21;
// One part a thread, none smaller than this. Smaller parts would even out threads slowed down
// by others, but neighbouring parts fault their pages in under the same page table, whose
// lock then costs more than the parts save.
constexpr std::size_t kSmallestPartBytes = std::size_t{1} << 18;

// The units of `text` into `units` (room for one a byte); the number written, or -1.
std::ptrdiff_t DecodeInParts(std::string_view text, char16_t* units) {
  // On as many threads as the searches take (see engine/search_threads.h).
  const unsigned threads = std::max(1u, engine::SearchThreads());
  const std::size_t parts = text.size() < kPartsFromBytes || threads == 1
                                ? 1
                                : std::clamp<std::size_t>(text.size() / kSmallestPartBytes, 1, threads);
  std::vector<std::size_t> starts{0};
  for (std::size_t part = 1; part < parts; ++part) {
    const std::size_t split = AnsiCutAfter(text, std::max(starts.back(), text.size() / parts * part));
    if (split == std::string_view::npos || split >= text.size()) break;
    starts.push_back(split);
  }
  starts.push_back(text.size());
  const std::size_t count = starts.size() - 1;
  if (count == 1) return standin::DecodeCodePage936Into(text, units);
  const auto part = [&](std::size_t index) { return text.substr(starts[index], starts[index + 1] - starts[index]); };
  // How many units each part gives, then each part decoded straight into its place.
  std::vector<std::ptrdiff_t> sizes(count, -1);
  engine::RunOnThreads(count, threads, [&](std::size_t index) { sizes[index] = standin::CodePage936UnitCount(part(index)); });
  std::vector<std::size_t> places(count + 1, 0);
  for (std::size_t index = 0; index < count; ++index) {
    if (sizes[index] < 0) return -1;
    places[index + 1] = places[index] + static_cast<std::size_t>(sizes[index]);
  }
  std::vector<std::ptrdiff_t> written(count, -1);
  engine::RunOnThreads(count, threads, [&](std::size_t index) {
    written[index] = standin::DecodeCodePage936Into(part(index), units + places[index], places[index + 1] - places[index]);
  });
  for (std::size_t index = 0; index < count; ++index) {
    if (written[index] != sizes[index]) return -1;
  }
  return static_cast<std::ptrdiff_t>(places[count]);
}

}  // namespace

std::u16string StringFromAnsi(std::string_view text) {
  std::u16string units;
  standin::AppendDecodedCodePage936(text, standin::OnInvalid::kSubstitute, units);
  return units;
}

std::shared_ptr<const engine::UnitString> SharedStringFromAnsi(std::string_view text) {
  std::shared_ptr<engine::UnitString> shared = engine::UnitString::ToFill(text.size());  // a byte gives at most one unit
  const std::ptrdiff_t written = DecodeInParts(text, shared->Units());
  shared->SetLength(written < 0 ? 0 : static_cast<std::size_t>(written));
  shared->MarkValidUtf16();
  return shared;
}

std::ptrdiff_t DecodeAnsiInto(std::string_view text, char16_t* units) {
  return standin::DecodeCodePage936Into(text, units);
}

std::string AnsiFromString(std::u16string_view units) {
  if (units.size() <= kShortUnits) {
    // A short text (a cell of a list) is made in one step, at its length.
    char bytes[2 * kShortUnits];
    const std::ptrdiff_t written = standin::EncodeCodePage936Into(units, bytes);
    return std::string(bytes, static_cast<std::size_t>(std::max<std::ptrdiff_t>(written, 0)));
  }
  std::string text;
  // A short text arrives in one append of its exact length; a long one gets room for two
  // bytes a unit, which costs nothing where it is not written.
  if (units.size() > kShortText) text.reserve(2 * units.size());
  standin::AppendEncodedCodePage936(units, standin::EncodeOptions{}, text);
  return text;
}

bool AnsiKeepsString(std::u16string_view units) { return standin::CodePage936KeepsUnits(units); }

bool AnsiKeepsUnit(char16_t unit) { return standin::CodePage936KeepsUnit(unit); }

}  // namespace com
