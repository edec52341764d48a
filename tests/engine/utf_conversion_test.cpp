// UTF-16 to UTF-8 and back: every character as the standard encodes it, a pair of surrogates
// as one character wherever the pieces end, a lone surrogate refused for the linear engine's
// copy and U+FFFD in text that is shown; the byte count of each unit, by which match offsets
// go back to UTF-16, adding up to the copy; one code point at a time for the writers that
// escape as they go. (tests/engine/utf_conversion_icu_test.cpp holds it against ICU itself.)
#include "engine/utf_conversion.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace engine {
namespace {

std::string Copied(std::u16string_view units, bool& ok, IllFormed illFormed = IllFormed::kRefuse) {
  std::string out = "x";  // appended to, never replaced
  ok = AppendUtf8(units, out, illFormed);
  return out.substr(1);
}

// The units one code point at a time, as a writer that escapes as it goes takes them.
std::string WrittenPointByPoint(std::u16string_view units) {
  std::string out;
  for (std::size_t at = 0; at < units.size();) {
    char bytes[kMaxUtf8Bytes];
    out.append(bytes, WriteUtf8(bytes, NextCodePoint(units, at)));
  }
  return out;
}

std::size_t CountedBytes(std::u16string_view units) {
  std::size_t bytes = 0;
  for (std::size_t unit = 0; unit < units.size(); ++unit) bytes += Utf8BytesAt(units, unit);
  return bytes;
}

struct CopyCase {
  const char* Topic;
  std::u16string Units;
  std::string Expected;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.Topic; }

class Utf8Copy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Utf8Copy, EncodesEveryCharacterWhole) {
  const CopyCase& c = GetParam();
  bool ok = false;
  EXPECT_EQ(Copied(c.Units, ok), c.Expected);
  EXPECT_TRUE(ok);
  EXPECT_EQ(CountedBytes(c.Units), c.Expected.size());
  // Every other road gives the same bytes, and back again the same units.
  bool replaced = true;
  std::string shown;
  EXPECT_TRUE(AppendUtf8(c.Units, shown, IllFormed::kReplace, &replaced));
  EXPECT_FALSE(replaced);
  EXPECT_EQ(shown, c.Expected);
  EXPECT_EQ(Utf8FromUnits(c.Units), c.Expected);
  EXPECT_EQ(WrittenPointByPoint(c.Units), c.Expected);
  EXPECT_EQ(UnitsFromUtf8(c.Expected), c.Units);
  EXPECT_TRUE(IsWellFormedUtf8(c.Expected));
}

// All but one unit of a piece of the copy (4096 units), each of the most bytes a unit takes.
const std::u16string kPieceButOne(4095, u'中');

std::string Repeated(std::string_view bytes, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += bytes;
  return out;
}

const std::string kShownReplacement = "\xEF\xBF\xBD";  // U+FFFD

const CopyCase kCopyCases[] = {
    {"empty", u"", ""},
    {"ascii and zero", std::u16string(u"a\0~", 3), std::string("a\0~", 3)},
    {"two bytes", u"\u0080\u00e9\u07ff", "\xC2\x80\xC3\xA9\xDF\xBF"},
    {"three bytes", u"\u0800中\ud7ff\ue000\uffff",
     "\xE0\xA0\x80\xE4\xB8\xAD\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
    {"pairs of surrogates", u"\U00010000😀\U0010ffff", "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
    {"a pair across the end of a piece", kPieceButOne + u"😀b", Repeated("\xE4\xB8\xAD", 4095) + "\xF0\x9F\x98\x80" "b"},
    {"a pair just after a piece", kPieceButOne + u"a😀", Repeated("\xE4\xB8\xAD", 4095) + "a\xF0\x9F\x98\x80"},
    {"many pieces", std::u16string(10000, u'中'), Repeated("\xE4\xB8\xAD", 10000)},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Copy, ::testing::ValuesIn(kCopyCases));

TEST(Utf8CopyOfALoneSurrogate, IsRefused) {
  const char16_t high = 0xD83D, low = 0xDE00;
  const std::u16string texts[] = {
      {high},
      {u'a', high, u'b'},
      {low, u'a'},
      {u'a', low},
      {low, high},                           // the wrong order
      {high, high, low},                     // the first has no partner
      kPieceButOne + std::u16string{high},  // at the very end, at the end of a piece
      kPieceButOne + std::u16string{high, u'a'},
      kPieceButOne + u"a" + std::u16string{low, u'a'},
  };
  for (const std::u16string& text : texts) {
    bool ok = true;
    Copied(text, ok);
    EXPECT_FALSE(ok) << text.size() << " units";
  }
  // Shown, each lone one is U+FFFD and its neighbours stay.
  std::string before(3 * 4095, '\0');
  for (std::size_t i = 0; i < 4095; ++i) before.replace(3 * i, 3, "\xE4\xB8\xAD");
  const std::string expected[] = {
      kShownReplacement,
      "a" + kShownReplacement + "b",
      kShownReplacement + "a",
      "a" + kShownReplacement,
      kShownReplacement + kShownReplacement,
      kShownReplacement + "\xF0\x9F\x98\x80",
      before + kShownReplacement,
      before + kShownReplacement + "a",
      before + "a" + kShownReplacement + "a",
  };
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    bool ok = false;
    bool replaced = false;
    std::string shown;
    ok = AppendUtf8(texts[i], shown, IllFormed::kReplace, &replaced);
    EXPECT_TRUE(ok && replaced) << i;
    EXPECT_EQ(shown, expected[i]) << i;
    EXPECT_EQ(Utf8FromUnits(texts[i]), expected[i]) << i;
    EXPECT_EQ(WrittenPointByPoint(texts[i]), expected[i]) << i;
  }
  // A lone surrogate counts as its code point would take.
  EXPECT_EQ(Utf8BytesAt(std::u16string{u'a', high, u'b'}, 1), 3u);
  EXPECT_EQ(Utf8BytesAt(std::u16string{low, u'a'}, 0), 3u);
  EXPECT_EQ(Utf8BytesAt(std::u16string{high, low}, 0), 4u);
  EXPECT_EQ(Utf8BytesAt(std::u16string{high, low}, 1), 0u);
}

// One code point on its own, as the character references of a page give them: what has no
// UTF-8 form (a surrogate, a number beyond the last plane) is U+FFFD.
TEST(Utf8OfOneCodePoint, IsItsEncodingOrTheReplacementCharacter) {
  const std::pair<char32_t, std::string> cases[] = {
      {U'a', "a"},          {0x80, "\xC2\x80"},       {0x7FF, "\xDF\xBF"},
      {0x4E2D, "\xE4\xB8\xAD"}, {0x1F600, "\xF0\x9F\x98\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, kShownReplacement}, {0xDFFF, kShownReplacement}, {0x110000, kShownReplacement},
  };
  for (const auto& [codePoint, expected] : cases) {
    std::string out = "x";
    AppendCodePointUtf8(out, codePoint);
    EXPECT_EQ(out, "x" + expected) << static_cast<unsigned>(codePoint);
  }
}

// From UTF-8: an ill-formed part is one U+FFFD when shown and fails the strict conversion,
// which leaves what the units held before.
TEST(UnitsOfUtf8, AnIllFormedPartIsReplacedOrRefused) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xE4\xB8", u"\uFFFD"},                       // a character cut short: one part
      {"\xE4\xB8" "a\xE4\xB8\xAD", u"\uFFFDa\u4E2D"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // a surrogate's bytes: three parts
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                 // overlong
  };
  for (const auto& [bytes, shown] : cases) {
    EXPECT_EQ(UnitsFromUtf8(bytes), shown) << ::testing::PrintToString(bytes);
    EXPECT_FALSE(IsWellFormedUtf8(bytes));
    std::u16string units = u"kept";
    EXPECT_FALSE(AppendUnitsFromUtf8(bytes, units, IllFormed::kRefuse));
    EXPECT_EQ(units, u"kept");
  }
}

}  // namespace
}  // namespace engine
