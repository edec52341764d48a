// The linear engine's UTF-8 copy: every character as the standard encodes it, a pair of
// surrogates as one character wherever the copy's pieces end, a lone surrogate refused; and
// the byte count of each unit, by which match offsets go back to UTF-16, adding up to the copy.
#include "engine/utf16_to_utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace engine {
namespace {

std::string Copied(std::u16string_view units, bool& ok) {
  std::string out = "x";  // appended to, never replaced
  ok = AppendUtf8(units, out);
  return out.substr(1);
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
}

// All but one unit of a piece of the copy (4096 units), each of the most bytes a unit takes.
const std::u16string kPieceButOne(4095, u'中');

std::string Repeated(std::string_view bytes, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += bytes;
  return out;
}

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
  // A lone surrogate counts as its code point would take.
  EXPECT_EQ(Utf8BytesAt(std::u16string{u'a', high, u'b'}, 1), 3u);
  EXPECT_EQ(Utf8BytesAt(std::u16string{low, u'a'}, 0), 3u);
  EXPECT_EQ(Utf8BytesAt(std::u16string{high, low}, 0), 4u);
  EXPECT_EQ(Utf8BytesAt(std::u16string{high, low}, 1), 0u);
}

}  // namespace
}  // namespace engine
