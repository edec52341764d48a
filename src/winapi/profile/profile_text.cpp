// The byte-order mark decides; UTF-16 units are put together in the mark's byte order and
// checked for unpaired surrogates before the code page converter sees them, so that a broken
// file is named as such instead of read as a file without the keys.
#include "winapi/profile/profile_text.h"

#include <algorithm>

#include "engine/utf_conversion.h"
#include "winapi/profile/to_code_page_936.h"

namespace profile {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

bool HoldsNonAscii(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The index of the first unit that is half of a surrogate pair without its other half.
std::size_t FirstUnpairedSurrogate(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) {
      return i;
    }
  }
  return units.npos;
}

std::optional<std::string> Utf16Text(std::string_view bytes, bool bigEndian, std::string& problem) {
  const std::size_t markSize = kUtf16LittleEndianMark.size();
  bytes.remove_prefix(markSize);
  if (bytes.size() % 2 != 0) {
    problem = "UTF-16 text with an odd number of bytes";
    return std::nullopt;
  }
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  const std::size_t unpaired = FirstUnpairedSurrogate(units);
  if (unpaired != units.npos) {
    problem = "UTF-16 text with an unpaired surrogate at byte " + std::to_string(markSize + 2 * unpaired);
    return std::nullopt;
  }
  return Utf16ToCodePage936(units);
}

}  // namespace

std::optional<std::string> ProfileText(std::string_view fileBytes, std::string& problem) {
  if (fileBytes.starts_with(kUtf16LittleEndianMark)) return Utf16Text(fileBytes, false, problem);
  if (fileBytes.starts_with(kUtf16BigEndianMark)) return Utf16Text(fileBytes, true, problem);
  if (fileBytes.starts_with(kUtf8Mark)) {
    const std::string_view text = fileBytes.substr(kUtf8Mark.size());
    if (!engine::IsWellFormedUtf8(text)) {
      problem = "UTF-8 text (it begins with a UTF-8 byte-order mark) with bytes that are not UTF-8";
      return std::nullopt;
    }
    return Utf8ToCodePage936(text);
  }
  // UTF-8 without a mark, as Linux editors write it.
  if (HoldsNonAscii(fileBytes) && engine::IsWellFormedUtf8(fileBytes)) return Utf8ToCodePage936(fileBytes);
  return std::string(fileBytes);
}

}  // namespace profile
