// On POSIX the code page 936 core does the work. Two shortcuts keep large pages and many
// small texts fast: code page 936 keeps the ASCII range as it is, so an all-ASCII text is
// widened or narrowed unit for unit without the converter; and a large text is decoded as
// two halves at once, split after a line feed that cannot belong to a two-byte character.
#include "winapi/com/ansi_string.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "winapi/codepage/code_page_936.h"
#include "winapi/codepage/icu_conversion.h"

namespace com {

namespace {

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

// The first half is decoded into the result itself, reserved for the whole text (a byte gives
// at most one unit), so the second half is appended without moving anything.
std::u16string DecodeInHalves(std::string_view text, std::size_t split) {
  using standin::CodePageCharset;
  using standin::OnInvalid;
  std::u16string units;
  units.reserve(text.size());
  std::u16string second;
  bool decoded = false;
  try {
    bool secondDecoded = false;
    std::thread worker([&] {
      secondDecoded = standin::DecodeBytes(CodePageCharset::kGbk936, text.substr(split), OnInvalid::kSubstitute, second);
    });
    decoded = standin::DecodeBytes(CodePageCharset::kGbk936, text.substr(0, split), OnInvalid::kSubstitute, units);
    worker.join();
    decoded = decoded && secondDecoded;
  } catch (const std::system_error&) {
    // No second thread to be had.
  }
  if (!decoded) return standin::DecodeCodePage936(text);
  units += second;
  return units;
}

}  // namespace

std::u16string StringFromAnsi(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), IsAscii)) return std::u16string(text.begin(), text.end());
  if (text.size() >= kHalvesFrom) {
    const std::size_t split = HalvingPoint(text);
    if (split != std::string_view::npos && split < text.size()) return DecodeInHalves(text, split);
  }
  return standin::DecodeCodePage936(text);
}

std::string AnsiFromString(std::u16string_view units) {
  if (std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit < 0x80; })) {
    std::string text(units.size(), '\0');
    std::transform(units.begin(), units.end(), text.begin(), [](char16_t unit) { return static_cast<char>(unit); });
    return text;
  }
  return standin::EncodeCodePage936(units);
}

}  // namespace com
