// The code page 936 tables generated at build time against ICU's windows-936 converter
// itself: every byte pair in several surroundings, every unit of the Basic Multilingual Plane
// and every character beyond it, and long random texts,
// with substitution and with failure on invalid input.
#include "winapi/codepage/code_page_936_table.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <random>
#include <string>

namespace standin {
namespace {

// ICU's own answer: the units, or nothing when failing on invalid input and it fails.
struct IcuResult {
  bool Converted = false;
  std::u16string Units;
  std::string Bytes;
};

class Icu936 {
 public:
  Icu936() {
    UErrorCode status = U_ZERO_ERROR;
    converter_ = ucnv_open("windows-936", &status);
  }
  ~Icu936() { ucnv_close(converter_); }

  IcuResult Decode(std::string_view bytes, bool failOnInvalid) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter_, failOnInvalid ? UCNV_TO_U_CALLBACK_STOP : UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr,
                        nullptr, nullptr, &status);
    IcuResult result;
    result.Units.resize(bytes.size() + 1);
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter_, result.Units.data(), static_cast<int32_t>(result.Units.size()),
                                         bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    result.Converted = U_SUCCESS(status);
    result.Units.resize(result.Converted ? static_cast<std::size_t>(length) : 0);
    return result;
  }

  IcuResult Encode(std::u16string_view units, bool failOnInvalid) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter_, failOnInvalid ? UCNV_FROM_U_CALLBACK_STOP : UCNV_FROM_U_CALLBACK_SUBSTITUTE,
                          nullptr, nullptr, nullptr, &status);
    IcuResult result;
    result.Bytes.resize(units.size() * 2 + 1);
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter_, result.Bytes.data(), static_cast<int32_t>(result.Bytes.size()),
                                           units.data(), static_cast<int32_t>(units.size()), &status);
    result.Converted = U_SUCCESS(status);
    result.Bytes.resize(result.Converted ? static_cast<std::size_t>(length) : 0);
    return result;
  }

 private:
  UConverter* converter_ = nullptr;
};

IcuResult TableDecode(std::string_view bytes, bool failOnInvalid) {
  IcuResult result;
  result.Converted =
      AppendDecodedCodePage936(bytes, failOnInvalid ? OnInvalid::kFail : OnInvalid::kSubstitute, result.Units);
  if (!result.Converted) result.Units.clear();
  return result;
}

IcuResult TableEncode(std::u16string_view units, bool failOnInvalid) {
  IcuResult result;
  EncodeOptions options;
  options.onInvalid = failOnInvalid ? OnInvalid::kFail : OnInvalid::kSubstitute;
  result.Converted = AppendEncodedCodePage936(units, options, result.Bytes);
  if (!result.Converted) result.Bytes.clear();
  return result;
}

void ExpectSameDecoding(Icu936& icu, std::string_view bytes) {
  for (bool failOnInvalid : {false, true}) {
    const IcuResult expected = icu.Decode(bytes, failOnInvalid);
    const IcuResult actual = TableDecode(bytes, failOnInvalid);
    ASSERT_EQ(actual.Converted, expected.Converted) << testing::PrintToString(std::string(bytes));
    ASSERT_EQ(actual.Units, expected.Units) << testing::PrintToString(std::string(bytes));
  }
}

void ExpectSameEncoding(Icu936& icu, std::u16string_view units) {
  for (bool failOnInvalid : {false, true}) {
    const IcuResult expected = icu.Encode(units, failOnInvalid);
    const IcuResult actual = TableEncode(units, failOnInvalid);
    ASSERT_EQ(actual.Converted, expected.Converted) << units.size();
    ASSERT_EQ(actual.Bytes, expected.Bytes) << units.size();
  }
}

TEST(CodePage936Table, DecodesEveryBytePairAsTheConverterDoes) {
  Icu936 icu;
  for (int first = 0; first < 256; ++first) {
    // Alone, at the end, before ASCII, before a lead byte and before a lone lead byte.
    std::string single(1, static_cast<char>(first));
    ExpectSameDecoding(icu, single);
    for (int second = 0; second < 256; ++second) {
      const std::string pair = single + static_cast<char>(second);
      ExpectSameDecoding(icu, pair);
      ExpectSameDecoding(icu, pair + "a");
      ExpectSameDecoding(icu, pair + "\xD6\xD0");
      ExpectSameDecoding(icu, "x" + pair + "\xD6");
    }
  }
}

TEST(CodePage936Table, EncodesEveryUnitAsTheConverterDoes) {
  Icu936 icu;
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const char16_t one = static_cast<char16_t>(unit);
    ExpectSameEncoding(icu, std::u16string_view(&one, 1));
    const std::u16string between = u"a" + std::u16string(1, one) + u"\u4E2D";
    ExpectSameEncoding(icu, between);
  }
  // Every character beyond the plane (the code page has none; the converter leaves a few
  // out silently), and pairs of surrogates in and out of order.
  std::u16string beyond;
  for (std::uint32_t codePoint = 0x10000; codePoint <= 0x10FFFF; ++codePoint) {
    beyond += static_cast<char16_t>(0xD7C0 + (codePoint >> 10));
    beyond += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
  }
  ExpectSameEncoding(icu, beyond);
  ExpectSameEncoding(icu, u"a\U0001F600b\U00020000\U000E0041\U0001D173c");
  ExpectSameEncoding(icu, std::u16string(u"\xDC00\xD800") + u"x" + std::u16string(1, char16_t(0xD800)));
}

// A unit is said to be kept only where the converter's own round trip gives it back, alone
// and between other characters; and the characters of a page's text are among those kept.
TEST(CodePage936Table, KeepsOnlyUnitsThatTheConvertersRoundTripGivesBack) {
  Icu936 icu;
  std::size_t kept = 0;
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const std::u16string between = u"a" + std::u16string(1, static_cast<char16_t>(unit)) + u"\u4E2D";
    if (!CodePage936KeepsUnits(between)) continue;
    ++kept;
    const IcuResult bytes = icu.Encode(between, /*failOnInvalid=*/true);
    ASSERT_TRUE(bytes.Converted) << unit;
    ASSERT_EQ(icu.Decode(bytes.Bytes, /*failOnInvalid=*/true).Units, between) << unit;
  }
  EXPECT_GT(kept, 20000u);  // the ASCII and the two-byte characters
  struct Case {
    std::u16string_view Units;
    bool Kept;
  };
  const Case cases[] = {
      {u"", true},
      {u"abc &nbsp; <div>", true},
      {u"\u5C11\u9633\u7ECF \u3000\u4E58", true},  // 少阳经, the ideographic space, 乗
      {u"a\u20AC", false},                            // the euro sign is the single byte 0x80
      {u"\uFFFD", false},                             // what an invalid byte became
      {std::u16string_view(u"a\0b", 3), false},
      {u"\U0001F600", false},
      {u"\u0E01", false},  // a character the code page lacks
  };
  for (const Case& c : cases) EXPECT_EQ(CodePage936KeepsUnits(c.Units), c.Kept) << testing::PrintToString(std::u16string(c.Units).size());
}

TEST(CodePage936Table, LongRandomTextsConvertAsTheConverterConverts) {
  Icu936 icu;
  std::mt19937 random(936);
  // Mostly lead and trail bytes, with ASCII and the bytes around the edges of the ranges.
  std::uniform_int_distribution<int> byteOf(0, 255);
  std::string bytes;
  for (int i = 0; i < 1 << 18; ++i) {
    const int pick = byteOf(random);
    bytes += static_cast<char>(pick < 40 ? pick : pick < 60 ? 0x7F + (pick & 3) : byteOf(random));
  }
  ExpectSameDecoding(icu, bytes);
  std::uniform_int_distribution<int> unitOf(0, 0xFFFF);
  std::u16string units;
  for (int i = 0; i < 1 << 18; ++i) units += static_cast<char16_t>(i % 3 == 0 ? unitOf(random) & 0x7F : unitOf(random));
  ExpectSameEncoding(icu, units);
  ExpectSameEncoding(icu, TableDecode(bytes, false).Units);
}

// Parts of a text decoded side by side in place: each part's count is what it decodes to, and
// with room for exactly that many units nothing is written beyond them, whatever the part
// ends with (ASCII, two-byte characters, a lone lead byte).
TEST(CodePage936Table, APartDecodedInItsExactRoomWritesNothingBeyondIt) {
  std::mt19937 random(20);
  std::uniform_int_distribution<int> byteOf(0, 255);
  std::string bytes;
  for (int i = 0; i < 1 << 16; ++i) {
    const int pick = byteOf(random);
    bytes += static_cast<char>(pick < 128 ? 'a' + pick % 26 : byteOf(random));
  }
  for (const std::string& ending : {std::string("tail"), std::string("\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0"),
                                    std::string("ab\xD6")}) {
    for (std::size_t length : {std::size_t{9}, std::size_t{64}, std::size_t{1000}, bytes.size()}) {
      const std::string part = bytes.substr(0, length) + ending;
      const std::u16string expected = TableDecode(part, false).Units;
      ASSERT_EQ(CodePage936UnitCount(part), static_cast<std::ptrdiff_t>(expected.size()));
      std::u16string room(expected.size() + 16, u'#');
      ASSERT_EQ(DecodeCodePage936Into(part, room.data(), expected.size()), static_cast<std::ptrdiff_t>(expected.size()));
      EXPECT_EQ(room.substr(0, expected.size()), expected) << length;
      EXPECT_EQ(room.substr(expected.size()), std::u16string(16, u'#')) << length;
    }
  }
}

// ASCII texts take a path of their own up to a length; around that length, and with one
// character beyond ASCII at the end, they still convert as the converter converts.
TEST(CodePage936Table, AsciiTextsOfEveryLengthAroundTheShortPathConvertAsTheConverterConverts) {
  Icu936 icu;
  std::string ascii;
  for (int i = 0; ascii.size() < 4097; ++i) ascii += static_cast<char>(i % 128);
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097}}) {
    const std::string bytes = ascii.substr(0, length);
    ExpectSameDecoding(icu, bytes);
    ExpectSameDecoding(icu, bytes + "\xD6\xD0");
    ExpectSameDecoding(icu, bytes + "\x80");
    const std::u16string units(bytes.begin(), bytes.end());
    ExpectSameEncoding(icu, units);
    ExpectSameEncoding(icu, units + u"\u4E2D");
    ExpectSameEncoding(icu, units + u"\u0E01");  // a character the code page lacks
  }
  char16_t wide[8];
  EXPECT_EQ(DecodeCodePage936Into("a\tz", wide), 3);
  EXPECT_EQ(std::u16string(wide, 3), u"a\tz");
  char narrow[8];
  EXPECT_EQ(EncodeCodePage936Into(u"a\tz", narrow), 3);
  EXPECT_EQ(std::string(narrow, 3), "a\tz");
}

TEST(CodePage936Table, AppendsToWhatIsThere) {
  std::u16string units = u"<";
  EXPECT_TRUE(AppendDecodedCodePage936("\xD6\xD0>", OnInvalid::kSubstitute, units));
  EXPECT_EQ(units, u"<\u4E2D>");
  std::string bytes = "<";
  EXPECT_TRUE(AppendEncodedCodePage936(u"\u4E2D>", EncodeOptions{}, bytes));
  EXPECT_EQ(bytes, "<\xD6\xD0>");
}

}  // namespace
}  // namespace standin
