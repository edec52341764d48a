// Fuzz target: the text operations and ExtractBetween with random texts, positions and
// counts. Input: three texts (zero-separated), then numbers and switches from the back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "text/character_scan.h"
#include "text/extract_between.h"
#include "text/text_operations.h"

namespace {

using namespace velthorn;

// Folding goes byte by byte and touches only A to Z. The second byte of a two-byte character can
// fall in that range too, so with folding on StandsAt can accept more than a character-wise
// comparison would.
bool SameLetterFolded(char a, char b) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return fold(a) == fold(b);
}

// True when `sought` stands in `text` at the 0-based offset (ASCII letters folded on request).
bool StandsAt(const Text& text, const Text& sought, std::size_t offset, bool caseInsensitive) {
  // Tested before any indexing: sought of 3 bytes at offset 3 of a 5-byte text would need 6 bytes
  // and is refused. An empty sought stands at every offset up to the text's end.
  if (offset + sought.size() > text.size()) return false;
  for (std::size_t i = 0; i < sought.size(); ++i) {
    const char a = text[offset + i];
    const char b = sought[i];
    if (a != b && !(caseInsensitive && SameLetterFolded(a, b))) return false;
  }
  return true;
}

Text Joined(const TextList& items, const Text& separator) {
  Text joined;
  for (std::size_t i = 0; i < items.size(); ++i) joined += (i == 0 ? "" : separator) + items[i];
  return joined;
}

void CheckParts(const Text& text, int start, int count) {
  const int length = TextLength(text);
  FUZZ_CHECK(length == static_cast<int>(text.size()));
  const Text left = TextLeft(text, count);
  const Text right = TextRight(text, count);
  // A negative count has to be sorted out before the cast, which would turn -1 into a huge number
  // and expect the whole text. A count of 10 on 4 bytes expects 4.
  const std::size_t expected = count <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), text.size());
  FUZZ_CHECK(left == text.substr(0, expected));
  FUZZ_CHECK(right == text.substr(text.size() - expected));
  const Text mid = TextMid(text, start, count);
  // This also guards the substr below, which would throw for a start of 0, where start - 1 wraps
  // to a huge offset.
  if (count <= 0 || start < 1 || start > length) {
    FUZZ_CHECK(mid.empty());
  } else {
    // substr clips the count at the end: "abcde" from 4 with count 10 expects "de".
    FUZZ_CHECK(mid == text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
  }
}

// A reported position must hold the sought text, but -1 is questioned only where a match at the
// first byte is certain.
void CheckFind(const Text& text, const Text& sought, int start, bool caseInsensitive) {
  const int found = TextFind(text, sought, start, caseInsensitive);
  FUZZ_CHECK(found == -1 || (found >= 1 && found <= TextLength(text)));
  if (found > 0) FUZZ_CHECK(StandsAt(text, sought, static_cast<std::size_t>(found - 1), caseInsensitive));
  // The first byte always starts a character, so a search from there finds what stands there.
  // (Checked for ASCII sought texts: a match never ends inside a two-byte character.)
  const bool asciiSought = std::all_of(sought.begin(), sought.end(), [](char c) { return !IsLeadByte(c); });
  // The exact comparison serves both settings, since an exact match is also a folded one.
  if (start <= 1 && !sought.empty() && asciiSought && StandsAt(text, sought, 0, false)) FUZZ_CHECK(found == 1);
}

// The self-replacement check needs case-sensitive matching: otherwise "AB" found for "ab" would be
// rewritten as "ab" and the text would change.
void CheckReplace(const Text& text, const Text& sought, const Text& replacement, int start, int count,
                  bool caseSensitive) {
  const Text replaced = TextReplace(text, sought, replacement, start, count, caseSensitive);
  if (text.empty() || sought.empty() || count == 0 || start > TextLength(text)) FUZZ_CHECK(replaced == text);
  // The bytes before the start stay, the start taken back to the beginning of its character.
  const std::size_t origin = start <= 1 ? 0 : static_cast<std::size_t>(start - 1);
  if (origin < text.size()) {
    // With start 3 the origin is 2; if that byte is the second of its character, kept is 1 and
    // only byte 0 has to match.
    const std::size_t kept = CharacterStartAt(text, origin);
    FUZZ_CHECK(replaced.compare(0, kept, text, 0, kept) == 0);
  }
  // Replacing a text by itself changes nothing.
  if (caseSensitive) FUZZ_CHECK(TextReplace(text, sought, sought, start, count, true) == text);
}

void CheckSplit(const Text& text, const Text& separator) {
  const TextList items = TextSplit(text, separator);
  // Tested before the separator, so an empty text must give no items even when the separator is
  // empty as well.
  if (text.empty()) {
    FUZZ_CHECK(items.empty());
    return;
  }
  if (separator.empty()) {
    FUZZ_CHECK(items.size() == 1 && items[0] == text);
    return;
  }
  // The items and separators give back the text, less a final separator.
  const Text joined = Joined(items, separator);
  // "a,b," split into "a" and "b" joins to "a,b", which is one separator short and still accepted.
  FUZZ_CHECK(joined == text || joined + separator == text);
}

void CheckSpaces(const Text& text) {
  const Text trimmed = TextTrim(text);
  FUZZ_CHECK(trimmed.size() <= text.size());
  // Trimming may cut only at the ends, so the result must be one unbroken piece of the text.
  // Removing spaces can close gaps inside, hence only the length check below.
  FUZZ_CHECK(text.find(trimmed) != std::string::npos);
  FUZZ_CHECK(TextRemoveSpaces(text).size() <= text.size());
}

void CheckCompare(const Text& a, const Text& b) {
  const int ab = TextCompare(a, b);
  FUZZ_CHECK(ab >= -1 && ab <= 1);
  FUZZ_CHECK(ab == -TextCompare(b, a));
  // Zero is reserved for identical bytes, so "a" and "A" must compare as different.
  FUZZ_CHECK((ab == 0) == (a == b));
}

void CheckExtractBetween(const Text& source, const Text& left, const Text& right, int start, bool caseInsensitive) {
  const Text between = ExtractBetween(source, left, right, start, caseInsensitive);
  FUZZ_CHECK(between.size() <= source.size());
  if (!between.empty()) FUZZ_CHECK(source.find(between) != std::string::npos);
  FUZZ_CHECK(ExtractBetween(source, left, Text(), start, caseInsensitive).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  // The order of the Take calls fixes how an input's bytes are shared out; changing it gives
  // stored inputs another meaning.
  const int start = input.TakeInt(-3, 70);
  const int count = input.TakeInt(-3, 70);
  const bool switchOn = input.TakeBool();
  double computed = 0;
  const std::int64_t bits = input.TakeNumber(INT64_MIN, INT64_MAX);
  // Copying raw bits reaches NaN, the infinities and tiny values that a converted integer never
  // would.
  std::memcpy(&computed, &bits, sizeof computed);

  const Text text = input.TakeText();
  const Text other = input.TakeText();
  const Text third = input.TakeText();

  CheckParts(text, start, count);
  CheckFind(text, other, start, switchOn);
  CheckReplace(text, other, third, start, count < 0 ? -1 : count, switchOn);
  CheckSplit(text, other);
  CheckSpaces(text);
  CheckCompare(text, other);
  CheckExtractBetween(text, other, third, start, switchOn);
  FUZZ_CHECK(TextConcat(text, other, third) == text + other + third);
  // The first argument is a temporary copy, so the call cannot alter text, which the comparison
  // still needs.
  FUZZ_CHECK(BytesConcat(Text(text), other) == text + other);
  // Called for every value, NaN included, but compared only below 2e9 in size, because casting a
  // double outside int's range is undefined.
  const int truncated = TruncateToInteger(computed);
  if (std::isfinite(computed) && std::fabs(computed) < 2e9) FUZZ_CHECK(truncated == static_cast<int>(computed));
  return 0;
}
