// The escapes of a tab-separated cell, from UTF-8 and straight from UTF-16 units: the two
// give the same bytes, around the conversion's buffer too, and a lone surrogate becomes
// U+FFFD.
#include "watch/tab_separated.h"

#include <gtest/gtest.h>

#include <string>

namespace velthorn::watch {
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

}  // namespace
}  // namespace velthorn::watch
