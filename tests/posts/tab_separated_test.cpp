// The escapes of a tab-separated cell, from UTF-8 and straight from UTF-16 units: the two
// give the same bytes, around the conversion's buffer too, and a lone surrogate becomes
// U+FFFD; a cell of units as its text shows it gives what its text gives.
#include "posts/tab_separated.h"

#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::posts {
namespace {

std::string FromUnits(std::u16string_view units) {
  std::string out = "before|";
  AppendTabSeparatedUnits(out, units);
  return out;
}

TEST(TabSeparatedCell, UnitsGiveWhatTheirUtf8Gives) {
  struct Case {
    std::u16string Units;
    std::string Utf8;
  };
  const std::u16string longCell = std::u16string(300, u'\u4E2D') + u"\t" + std::u16string(200, u'a') + u"\U0001F600";
  std::string longUtf8;
  for (int i = 0; i < 300; ++i) longUtf8 += "中";
  longUtf8 += "\t" + std::string(200, 'a') + "😀";
  const Case cases[] = {
      {u"", ""},
      {u"plain", "plain"},
      {u"a\tb\nc\rd\\e", "a\tb\nc\rd\\e"},
      {u"\u00E9\u5C11\u20AC", "é少€"},
      {u"\U0001F600x", "😀x"},
      {std::u16string(1, char16_t(0xD800)) + u"x" + std::u16string(1, char16_t(0xDC00)), "\uFFFDx\uFFFD"},
      {longCell, longUtf8},
  };
  for (const Case& c : cases) {
    std::string expected = "before|";
    AppendTabSeparatedCell(expected, c.Utf8);
    EXPECT_EQ(FromUnits(c.Units), expected) << c.Utf8.substr(0, 40);
  }
  EXPECT_EQ(FromUnits(u"a\tb\\"), "before|a\\tb\\\\");
  // Every character below U+0100, each between others: the same escapes both ways.
  for (char16_t unit = 1; unit < 0x100; ++unit) {
    std::u16string units = u"a";  // appended: GCC 12 of the Windows build warns falsely of adding (-Wrestrict)
    units += unit;
    units += u'b';
    std::string utf8 = "a";
    if (unit < 0x80) {
      utf8 += static_cast<char>(unit);
    } else {
      utf8 += static_cast<char>(0xC0 | unit >> 6);
      utf8 += static_cast<char>(0x80 | (unit & 0x3F));
    }
    utf8 += "b";
    std::string expected = "before|";
    AppendTabSeparatedCell(expected, utf8);
    EXPECT_EQ(FromUnits(units), expected) << static_cast<int>(unit);
  }
}

// With a test of the units, a cell is written as above where every unit other than printable
// ASCII passes it, and not at all (nothing left behind, however much was written before the
// unit that fails) where one does not.
TEST(TabSeparatedCell, UnitsThatMustPassATestAreWrittenWholeOrNotAtAll) {
  const auto noEuro = [](char16_t unit) { return unit != u'\u20AC'; };
  struct Case {
    std::u16string Units;
    bool Written;
  };
  const Case cases[] = {
      {u"", true},
      {u"plain\t\u5C11", true},
      {u"\u20AC", false},
      {u"ab\u20AC", false},
      {std::u16string(600, u'\u5C11') + u"\u20AC", false},  // after the buffer went out once
  };
  for (const Case& c : cases) {
    std::string out = "before|";
    EXPECT_EQ(AppendTabSeparatedUnitsIf(out, c.Units, +noEuro), c.Written);
    EXPECT_EQ(out, c.Written ? FromUnits(c.Units) : "before|");
  }
  // Printable ASCII is not asked about; a tab is.
  const auto onlyPrintable = [](char16_t) { return false; };
  std::string out;
  EXPECT_TRUE(AppendTabSeparatedUnitsIf(out, u"a b~", +onlyPrintable));
  EXPECT_FALSE(AppendTabSeparatedUnitsIf(out, u"a\tb", +onlyPrintable));
  EXPECT_EQ(out, "a b~");
}

// Whether taken from the units or through their text in code page 936, a cell comes out as
// that text gives it: the euro sign, a C1 control, a character the code page lacks, a lone
// surrogate, control characters, and any of them after a long run the buffer has let go.
TEST(TabSeparatedCell, UnitsAsTheirTextGiveWhatThatTextGives) {
  const std::u16string lone(1, char16_t(0xDC01));
  const std::u16string cases[] = {
      u"",
      u"plain\t\\ \u5C11\u9633",
      u"\u20AC",
      u"\u0080\u009B",
      u"\uF8F5",
      u"\u0E01\U0001F600",
      u"a" + lone + u"b",
      u"\x1b]52;\x07\x7f\r\n",
      std::u16string(700, u'\u4E2D') + u"\u20AC\t",
      std::u16string(700, u'x') + u"\u0E01",
  };
  for (const std::u16string& units : cases) {
    std::string expected = "before|";
    AppendTabSeparatedCell(expected, TextToUtf8(com::AnsiFromString(units)));
    std::string out = "before|";
    AppendTabSeparatedUnitsAsText(out, units);
    EXPECT_EQ(out, expected) << expected.substr(0, 40);
  }
  std::string euro;
  AppendTabSeparatedUnitsAsText(euro, u"\u20AC\t\u0E01");
  EXPECT_EQ(euro, "€\\t?");
}

// Every character of the plane, between two others: written straight from its units where
// the code page keeps it (most of the plane's Chinese on every platform), else through its
// text, and always as its text gives it.
TEST(TabSeparatedCell, EveryCharacterOfThePlaneComesOutAsItsTextGivesIt) {
  std::size_t kept = 0;
  for (char32_t code = 1; code <= 0xFFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const char16_t unit = static_cast<char16_t>(code);
    std::u16string units = u"a";  // appended: GCC 12 of the Windows build warns falsely of adding (-Wrestrict)
    units += unit;
    units += u'b';
    std::string expected;
    AppendTabSeparatedCell(expected, TextToUtf8(com::AnsiFromString(units)));
    std::string out;
    AppendTabSeparatedUnitsAsText(out, units);
    ASSERT_EQ(out, expected) << static_cast<unsigned>(code);
    if (com::AnsiKeepsUnit(unit)) {
      ++kept;
      EXPECT_EQ(com::StringFromAnsi(com::AnsiFromString(units)), units) << static_cast<unsigned>(code);
    }
  }
  EXPECT_GT(kept, 20000u);
}

}  // namespace
}  // namespace velthorn::posts
