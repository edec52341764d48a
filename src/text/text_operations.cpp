// The text operations over character-aware scanning (character_scan, occurrence_finder).
#include "text/text_operations.h"

#include <climits>
#include <cmath>

#include "text/character_scan.h"
#include "text/occurrence_finder.h"

namespace velthorn {
namespace {

// Cuts, searches and cleans byte strings in which a character may take two bytes. Cutting and
// measuring work on plain bytes. TextFind and TextReplace first turn their 1-based start into the
// offset of a whole character through SearchOrigin, then search the rest with an OccurrenceFinder,
// whose results count from that offset. Trimming and space removal step by SpaceLength and
// CharacterLength, so that a 0xA1 that is a character's second byte is not taken for the start of
// a space.
constexpr char kFullWidthSpaceByte = '\xA1';

// Length of the space that starts at offset (1 or 2 bytes), or 0 when none starts there.
std::size_t SpaceLength(std::string_view text, std::size_t offset) {
  if (text[offset] == ' ') return 1;
  if (text[offset] == kFullWidthSpaceByte && offset + 1 < text.size() && text[offset + 1] == kFullWidthSpaceByte) {
    return 2;
  }
  return 0;
}

// The largest offset that still fits is INT_MAX - 1, which gives INT_MAX; beyond it the position
// is reported as not found.
int PositionOf(std::size_t offset) { return offset >= static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(offset + 1); }

// The 0-based character start where a search from the 1-based `start` begins, or npos when
// the searched stretch is empty.
std::size_t SearchOrigin(std::string_view text, int start) {
  const std::size_t offset = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (offset >= text.size()) return std::string_view::npos;
  return CharacterStartAt(text, offset);
}

}  // namespace

int TextLength(const Text& text) {
  return text.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
}

Text TextLeft(const Text& text, int count) {
  if (count <= 0) return Text();
  return text.substr(0, static_cast<std::size_t>(count));
}

Text TextRight(const Text& text, int count) {
  if (count <= 0) return Text();
  const auto wanted = static_cast<std::size_t>(count);
  // Checked first, since the subtraction below would wrap for a count above the size.
  if (wanted >= text.size()) return text;
  return text.substr(text.size() - wanted);
}

Text TextMid(const Text& text, int start, int count) {
  if (count <= 0 || start < 1 || static_cast<std::size_t>(start) > text.size()) return Text();
  return text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count));
}

int TextFind(const Text& text, const Text& sought, int start, bool CaseInsensitive) {
  const std::size_t origin = SearchOrigin(text, start);
  if (origin == std::string_view::npos) return -1;
  // The answer is 1 whatever the start, but only after the origin check: an empty text gives -1
  // even here.
  if (sought.empty()) return 1;
  const std::string_view searched = std::string_view(text).substr(origin);
  OccurrenceFinder finder(searched, sought, CaseInsensitive);
  // The finder counts from origin. For the text abcabc, sought c and start 4, origin is 3 and
  // found is 2, so offset 5 gives position 6.
  const std::size_t found = finder.FindFrom(0);
  return found == OccurrenceFinder::kNone ? -1 : PositionOf(origin + found);
}

Text TextReplace(const Text& text, const Text& sought, const Text& replacement, int start, int count,
                 bool CaseSensitive) {
  if (text.empty() || sought.empty() || count == 0) return text;
  const std::size_t origin = SearchOrigin(text, start);
  if (origin == std::string_view::npos) return text;

  const std::string_view searched = std::string_view(text).substr(origin);
  OccurrenceFinder finder(searched, sought, !CaseSensitive);
  Text replaced;
  replaced.reserve(text.size());
  replaced.append(text, 0, origin);
  std::size_t copiedUpTo = 0;
  // A negative count is not lowered, so only running out of occurrences ends the loop; a positive
  // one falls to 0.
  for (int left = count; left != 0; left = left > 0 ? left - 1 : left) {
    const std::size_t found = finder.FindFrom(copiedUpTo);
    if (found == OccurrenceFinder::kNone) break;
    replaced.append(searched.substr(copiedUpTo, found - copiedUpTo));
    replaced.append(replacement);
    // The search goes on in the original text after the match, so a replacement that holds the
    // sought text is not replaced again.
    copiedUpTo = found + sought.size();
  }
  replaced.append(searched.substr(copiedUpTo));
  return replaced;
}

TextList TextSplit(const Text& text, const Text& separator) {
  if (text.empty()) return {};
  if (separator.empty()) return {text};
  TextList items;
  OccurrenceFinder finder(text, separator, false);
  std::size_t itemStart = 0;
  for (std::size_t found; (found = finder.FindFrom(itemStart)) != OccurrenceFinder::kNone;) {
    items.push_back(text.substr(itemStart, found - itemStart));
    itemStart = found + separator.size();
  }
  // For "a,b," the loop gives a and b and leaves itemStart at the size, so no empty item follows.
  // A text without the separator comes out whole here.
  if (itemStart < text.size()) items.push_back(text.substr(itemStart));
  return items;
}

Text TextTrim(const Text& text) {
  const std::string_view view(text);
  std::size_t first = 0;
  while (first < view.size()) {
    const std::size_t space = SpaceLength(view, first);
    if (space == 0) break;
    first += space;
  }
  // The trailing run is found going forward, so that it never starts at a second byte.
  std::size_t end = first;
  for (std::size_t offset = first; offset < view.size();) {
    const std::size_t space = SpaceLength(view, offset);
    offset += space != 0 ? space : CharacterLength(view, offset);
    // end moves only past something that is not a space, so spaces inside the text are kept. A
    // text of spaces alone leaves first and end equal and gives an empty text.
    if (space == 0) end = offset;
  }
  return text.substr(first, end - first);
}

Text TextRemoveSpaces(const Text& text) {
  const std::string_view view(text);
  Text kept;
  kept.reserve(view.size());
  std::size_t runStart = 0;
  for (std::size_t offset = 0; offset < view.size();) {
    const std::size_t space = SpaceLength(view, offset);
    if (space == 0) {
      offset += CharacterLength(view, offset);
      continue;
    }
    // The bytes from runStart up to this space have not been copied yet; the last such run is
    // appended after the loop.
    kept.append(view.substr(runStart, offset - runStart));
    offset += space;
    runStart = offset;
  }
  kept.append(view.substr(runStart));
  return kept;
}

int TextCompare(const Text& a, const Text& b) {
  const int order = std::string_view(a).compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int TruncateToInteger(double value) {
  if (std::isnan(value)) return 0;
  const double whole = std::trunc(value);
  // Both limits are tested before the cast, as converting a double outside the int range is
  // undefined; infinities end here too. -2.7 becomes -2.
  if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(whole);
}

}  // namespace velthorn
