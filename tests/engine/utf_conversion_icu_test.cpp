// UTF-8 both ways against ICU itself (its UTF-8 converter and u_strToUTF8WithSub), which the
// conversion replaced so that it need not open the library: every sequence of up to three
// bytes and the four-byte ones around every edge, every unit and every pair of surrogates,
// with replacement and with refusal of what is ill-formed.
#include "engine/utf_conversion.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <string>
#include <vector>

namespace engine {
namespace {

struct Decoded {
  bool Converted = false;
  std::u16string Units;
};

Decoded IcuDecode(std::string_view bytes, bool failOnInvalid) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("UTF-8", &status);
  if (failOnInvalid) ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  Decoded result;
  result.Units.resize(bytes.size() + 1);
  const int32_t length = ucnv_toUChars(converter, result.Units.data(), static_cast<int32_t>(result.Units.size()),
                                       bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(converter);
  result.Converted = U_SUCCESS(status);
  result.Units.resize(result.Converted ? static_cast<std::size_t>(length) : 0);
  return result;
}

Decoded OurDecode(std::string_view bytes, bool failOnInvalid) {
  Decoded result;
  result.Units = u"kept";
  result.Converted = AppendUnitsFromUtf8(bytes, result.Units, failOnInvalid ? IllFormed::kRefuse : IllFormed::kReplace);
  // Appended to what was there; refused, it is left as it was.
  if (result.Units.rfind(u"kept", 0) != 0) ADD_FAILURE() << "the units before were not kept";
  result.Units.erase(0, 4);
  return result;
}

// Every sequence of one to three bytes (those of three that start with a lead byte) and of
// four bytes from every lead byte of 0xF0 on with trail bytes at and around every edge, each
// after an ASCII byte, which no ill-formed part takes: one text that holds them all, and
// each on its own when failing.
TEST(Utf8Conversion, DecodesEverySequenceAsICUsConverterDoes) {
  const std::vector<int> edges = {0x00, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xF4, 0xFF};
  std::vector<std::string> sequences;
  for (int first = 0; first < 256; ++first) {
    sequences.push_back(std::string(1, static_cast<char>(first)));
    for (int second = 0; second < 256; ++second) {
      const std::string two = sequences.back().substr(0, 1) + static_cast<char>(second);
      sequences.push_back(two);
      if (first < 0xC0) continue;
      for (int third = 0; third < 256; ++third) sequences.push_back(two + static_cast<char>(third));
      if (first < 0xF0) continue;
      for (int third : edges) {
        for (int fourth : edges) sequences.push_back(two + static_cast<char>(third) + static_cast<char>(fourth));
      }
    }
  }
  std::string all;
  for (const std::string& sequence : sequences) all += "a" + sequence;
  for (bool failOnInvalid : {false, true}) {
    const Decoded expected = IcuDecode(all, failOnInvalid);
    const Decoded actual = OurDecode(all, failOnInvalid);
    ASSERT_EQ(actual.Converted, expected.Converted);
    ASSERT_EQ(actual.Units, expected.Units);
  }
  // Failing, each sequence on its own of up to two bytes and at the end of a text.
  for (const std::string& sequence : sequences) {
    if (sequence.size() > 2) continue;
    const Decoded expected = IcuDecode("x" + sequence, true);
    const Decoded actual = OurDecode("x" + sequence, true);
    ASSERT_EQ(actual.Converted, expected.Converted) << testing::PrintToString(sequence);
    ASSERT_EQ(actual.Units, expected.Units) << testing::PrintToString(sequence);
  }
}

struct Encoded {
  bool Converted = false;
  bool Substituted = false;
  std::string Bytes;
};

Encoded IcuEncode(std::u16string_view units, bool failOnInvalid) {
  Encoded result;
  result.Bytes.resize(units.size() * 3 + 1);
  int32_t length = 0;
  int32_t substitutions = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(result.Bytes.data(), static_cast<int32_t>(result.Bytes.size()), &length, units.data(),
                     static_cast<int32_t>(units.size()), failOnInvalid ? U_SENTINEL : 0xFFFD, &substitutions, &status);
  result.Converted = U_SUCCESS(status);
  result.Substituted = substitutions > 0;
  result.Bytes.resize(result.Converted ? static_cast<std::size_t>(length) : 0);
  return result;
}

Encoded OurEncode(std::u16string_view units, bool failOnInvalid) {
  Encoded result;
  result.Converted =
      AppendUtf8(units, result.Bytes, failOnInvalid ? IllFormed::kRefuse : IllFormed::kReplace, &result.Substituted);
  if (!result.Converted) result.Bytes.clear();  // ICU gives nothing of a refused text
  return result;
}

void ExpectSameEncoding(std::u16string_view units) {
  for (bool failOnInvalid : {false, true}) {
    const Encoded expected = IcuEncode(units, failOnInvalid);
    const Encoded actual = OurEncode(units, failOnInvalid);
    ASSERT_EQ(actual.Converted, expected.Converted) << units.size();
    ASSERT_EQ(actual.Bytes, expected.Bytes) << units.size();
    if (actual.Converted) {
      ASSERT_EQ(actual.Substituted, expected.Substituted) << units.size();
    }
  }
}

// Every unit in order (the surrogates lone, but for the one pair where the high ones meet the
// low ones), every character beyond the plane, and lone surrogates at the ends of the pieces
// a long text is written in.
TEST(Utf8Conversion, EncodesEveryUnitAndEveryPairAsICUDoes) {
  std::u16string every;
  for (std::uint32_t unit = 1; unit <= 0xFFFF; ++unit) every += static_cast<char16_t>(unit);
  ExpectSameEncoding(every);
  std::u16string beyond;
  for (std::uint32_t codePoint = 0x10000; codePoint <= 0x10FFFF; ++codePoint) {
    beyond += static_cast<char16_t>(0xD7C0 + (codePoint >> 10));
    beyond += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
  }
  ExpectSameEncoding(beyond);
  ExpectSameEncoding(beyond.substr(0, beyond.size() - 1));  // ends in a lone high surrogate
  for (std::size_t place : {4095u, 4096u, 4097u, 8191u}) {
    std::u16string text(9000, u'\u4E2D');
    text[place] = 0xD83D;
    ExpectSameEncoding(text);
    text[place + 1] = 0xDE00;
    ExpectSameEncoding(text);
  }
  ExpectSameEncoding(std::u16string(1, char16_t(0xDC00)));
}

}  // namespace
}  // namespace engine
