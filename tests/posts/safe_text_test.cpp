// Control characters shown escaped: in messages and the table (SafeText) and in tab-separated
// cells, whether a cell comes as UTF-8 or as the engine's UTF-16 units.
#include "posts/safe_text.h"

#include <gtest/gtest.h>

#include "posts/tab_separated.h"

namespace velthorn::posts {
namespace {

struct Shown {
  std::string Text;
  std::string Safe;       // as SafeText shows it
  std::string Separated;  // as a tab-separated cell
};

class ControlCharacters : public testing::TestWithParam<Shown> {};

TEST_P(ControlCharacters, AreShownEscaped) {
  const Shown& c = GetParam();
  EXPECT_EQ(SafeText(c.Text), c.Safe);
  std::string cell;
  AppendTabSeparatedCell(cell, c.Text);
  EXPECT_EQ(cell, c.Separated);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlCharacters,
    testing::Values(Shown{"plain 中文 😀 \xC2\xA0", "plain 中文 😀 \xC2\xA0", "plain 中文 😀 \xC2\xA0"},
                    Shown{"a\tb\nc\\d", "a\tb\nc\\d", "a\\tb\\nc\\\\d"},
                    Shown{"\r", "\\r", "\\r"},
                    Shown{"\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07", "\\x1b]52;c;aGk=\\x07"},
                    Shown{std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f", "\\x00\\x01\\x1f\\x7f"},
                    Shown{"\xC2\x80\xC2\x9B\xC2\x9F", "\\u0080\\u009b\\u009f", "\\u0080\\u009b\\u009f"}));

TEST(SafeText, BytesThatAreNoPartOfACharacterAreShownEscaped) {
  for (const auto& [text, safe] : std::vector<std::pair<std::string, std::string>>{
           {"\xFF", "\\xff"},
           {"a\xE4\xB8", "a\\xe4\\xb8"},               // a character cut short
           {"\xC0\x80", "\\xc0\\x80"},                 // an overlong form of NUL
           {"\xED\xA0\x80", "\\xed\\xa0\\x80"},        // a surrogate
           {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
           {"\x9B[2J", "\\x9b[2J"}}) {                 // the 8-bit CSI on its own
    EXPECT_EQ(SafeText(text), safe) << safe;
  }
}

TEST(TabSeparatedUnits, AreEscapedAsTheirUtf8Is) {
  std::string cell;
  AppendTabSeparatedUnits(cell, u"\x1b[2J\x9b\t\\中\r\x7f");
  EXPECT_EQ(cell, "\\x1b[2J\\u009b\\t\\\\中\\r\\x7f");
  // A long run of escapes passes the buffer's edge whole.
  cell.clear();
  AppendTabSeparatedUnits(cell, std::u16string(1000, u'\x9b'));
  std::string expected;
  for (int unit = 0; unit < 1000; ++unit) expected += "\\u009b";
  EXPECT_EQ(cell, expected);
}

}  // namespace
}  // namespace velthorn::posts
