// On POSIX the code page 936 tables do the work, in one pass each way. A large page is decoded
// as two halves at once, each into its own part of the shared string, split after a line
// feed that cannot belong to a two-byte character; the second half then closes up behind
// the first.
#include "winapi/com/ansi_string.h"

#include <cstring>
#include <system_error>
#include <thread>

#include "winapi/codepage/code_page_936_table.h"

namespace com {

namespace {

constexpr std::size_t kShortText = 1024;
// Below this size a second thread costs more than it saves.
constexpr std::size_t kHalvesFrom = 1 << 20;

bool IsAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// An offset just after a line feed near the middle whose preceding byte is ASCII: such a line
// feed is a character of its own (a lead byte is 0x81 or above), so the bytes after it start a
// new character. npos when there is none.
std::size_t HalvingPoint(std::string_view text) {
  for (std::size_t feed = text.find('\n', text.size() / 2); feed != std::string_view::npos;
       feed = text.find('\n', feed + 1)) {
    if (feed > 0 && IsAscii(text[feed - 1])) return feed + 1;
  }
  return std::string_view::npos;
}

// The units of `text` into `units` (room for one a byte); the number written, or -1.
std::ptrdiff_t DecodeInHalves(std::string_view text, char16_t* units) {
  const std::size_t split = text.size() >= kHalvesFrom ? HalvingPoint(text) : std::string_view::npos;
  if (split == std::string_view::npos || split >= text.size()) return standin::DecodeCodePage936Into(text, units);
  std::ptrdiff_t second = -1;
  std::ptrdiff_t first = -1;
  try {
    std::thread worker([&] { second = standin::DecodeCodePage936Into(text.substr(split), units + split); });
    first = standin::DecodeCodePage936Into(text.substr(0, split), units);
    worker.join();
  } catch (const std::system_error&) {
    // No second thread to be had.
    return standin::DecodeCodePage936Into(text, units);
  }
  if (first < 0 || second < 0) return -1;
  std::memmove(units + first, units + split, static_cast<std::size_t>(second) * sizeof(char16_t));
  return first + second;
}

}  // namespace

std::u16string StringFromAnsi(std::string_view text) {
  std::u16string units;
  standin::AppendDecodedCodePage936(text, standin::OnInvalid::kSubstitute, units);
  return units;
}

std::shared_ptr<const UnitString> SharedStringFromAnsi(std::string_view text) {
  std::shared_ptr<UnitString> shared = UnitString::ToFill(text.size());  // a byte gives at most one unit
  const std::ptrdiff_t written = DecodeInHalves(text, shared->Units());
  shared->SetLength(written < 0 ? 0 : static_cast<std::size_t>(written));
  shared->MarkValidUtf16();
  return shared;
}

std::string AnsiFromString(std::u16string_view units) {
  std::string text;
  // A short text arrives in one append of its exact length; a long one gets room for two
  // bytes a unit, which costs nothing where it is not written.
  if (units.size() > kShortText) text.reserve(2 * units.size());
  standin::AppendEncodedCodePage936(units, standin::EncodeOptions{}, text);
  return text;
}

}  // namespace com
