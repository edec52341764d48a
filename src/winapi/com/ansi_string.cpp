// On POSIX the code page 936 tables do the work, in one pass each way. A large page is decoded
// in parts at once (as many as a search takes threads), each into its own stretch of the
// shared string, split after a line feed that cannot belong to a two-byte character; each
// part then closes up behind the one before.
// Memory touched for the first time is the larger cost of decoding a page (the kernel clears
// it page by page), and the parts share that too.
#include "winapi/com/ansi_string.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/search_threads.h"
#include "winapi/codepage/code_page_936_table.h"

namespace com {

namespace {

constexpr std::size_t kShortUnits = 32;
constexpr std::size_t kShortText = 1024;
// Below this size a part is not worth a thread of its own.
constexpr std::size_t kPartBytes = 1 << 20;

bool IsAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// An offset at or after `from` just after a line feed whose preceding byte is ASCII: such a
// line feed is a character of its own (a lead byte is 0x81 or above), so the bytes after it
// start a new character. npos when there is none.
std::size_t SplitPoint(std::string_view text, std::size_t from) {
  for (std::size_t feed = text.find('\n', from); feed != std::string_view::npos; feed = text.find('\n', feed + 1)) {
    if (feed > 0 && IsAscii(text[feed - 1])) return feed + 1;
  }
  return std::string_view::npos;
}

// The units of `text` into `units` (room for one a byte); the number written, or -1.
std::ptrdiff_t DecodeInParts(std::string_view text, char16_t* units) {
  // As many parts as the searches take threads (see engine/search_threads.h).
  const unsigned parts = static_cast<unsigned>(
      std::clamp<std::size_t>(text.size() / kPartBytes, 1, std::max(1u, engine::SearchThreads())));
  std::vector<std::size_t> starts{0};
  for (unsigned part = 1; part < parts; ++part) {
    const std::size_t split = SplitPoint(text, std::max(starts.back(), text.size() / parts * part));
    if (split == std::string_view::npos || split >= text.size()) break;
    starts.push_back(split);
  }
  starts.push_back(text.size());
  const std::size_t count = starts.size() - 1;
  std::vector<std::ptrdiff_t> written(count, -1);
  const auto decodePart = [&](std::size_t part) {
    written[part] = standin::DecodeCodePage936Into(text.substr(starts[part], starts[part + 1] - starts[part]),
                                                   units + starts[part]);
  };
  std::vector<std::thread> workers;
  try {
    for (std::size_t part = 1; part < count; ++part) workers.emplace_back(decodePart, part);
  } catch (const std::system_error&) {
    // No more threads to be had: the rest is done here.
  }
  for (std::size_t part = workers.size() + 1; part < count; ++part) decodePart(part);
  decodePart(0);
  for (std::thread& worker : workers) worker.join();
  std::ptrdiff_t total = 0;
  for (std::size_t part = 0; part < count; ++part) {
    if (written[part] < 0) return -1;
    if (part > 0) {
      std::memmove(units + total, units + starts[part], static_cast<std::size_t>(written[part]) * sizeof(char16_t));
    }
    total += written[part];
  }
  return total;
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

}  // namespace com
