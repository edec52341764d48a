// The code page 936 core: GBK both ways, the euro sign, invalid and unrepresentable input.
#include "winapi/codepage/code_page_936.h"

#include <gtest/gtest.h>

#include <string>

namespace standin {
namespace {

struct RoundTrip {
  const char* name;
  std::string bytes;
  std::u16string units;
};

class CodePage936RoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodePage936RoundTrip, DecodesAndEncodesBack) {
  EXPECT_EQ(DecodeCodePage936(GetParam().bytes), GetParam().units);
  EXPECT_EQ(EncodeCodePage936(GetParam().units), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CodePage936RoundTrip,
    ::testing::Values(RoundTrip{"Empty", "", u""}, RoundTrip{"Ascii", "ab=1; c", u"ab=1; c"},
                      RoundTrip{"Chinese", "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},           // 中文
                      RoundTrip{"EuroSignIsByte80", "\x80", u"\u20AC"},
                      RoundTrip{"FullWidthSpace", "\xA1\xA1", u"\u3000"},
                      RoundTrip{"GbkBeyondGb2312", "\x81\x40\xFE\x40", u"\u4E02\uFA0C"},  // 丂 兀
                      RoundTrip{"SecondByteBelow80", "\xB0\x5B", u"\u7667"},              // 癧
                      RoundTrip{"Mixed", "a\xD6\xD0" "b", u"a\u4E2Db"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage936Decode, TruncatedOrInvalidSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(DecodeCodePage936("A\xD6"), u"A\uFFFD");
  // A byte that cannot follow a lead byte is kept as a character of its own.
  EXPECT_EQ(DecodeCodePage936("\x81\x30" "b"), u"\uFFFD0b");
}

TEST(CodePage936Decode, ZeroBytesInsideAreKept) {
  EXPECT_EQ(DecodeCodePage936(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST(CodePage936Encode, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(EncodeCodePage936(u"\u0E01"), "?");                 // Thai ko kai
  EXPECT_EQ(EncodeCodePage936(u"a\U0001F600b"), "a?b");         // emoji: one mark for the pair
  EXPECT_EQ(EncodeCodePage936(std::u16string(u"\xD800x")), "?x");  // lone surrogate
}

TEST(CodePage936, LargeTextConvertsInOnePassBothWays) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += "\xD6\xD0x";
  const std::u16string units = DecodeCodePage936(bytes);
  ASSERT_EQ(units.size(), 200000u);
  EXPECT_EQ(EncodeCodePage936(units), bytes);
}

}  // namespace
}  // namespace standin
