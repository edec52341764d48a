// TextToUtf16 / Utf16ToText through the bound conversion entries: terminator rules, odd
// lengths, zero units, characters that code page 936 lacks.
#include "text/charset.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "text/utf8.h"

#ifndef _WIN32
#include "winapi/loader/loader.h"
#endif

namespace velthorn {
namespace {

ByteBuffer Bytes(std::initializer_list<unsigned char> bytes) { return ByteBuffer(bytes.begin(), bytes.end()); }

TEST(TextToUtf16, UnitsFollowedByZeroUnit) {
  struct Case {
    Text text;
    ByteBuffer withTerminator;
  };
  const Case cases[] = {
      {"", ByteBuffer()},  // no zero unit either
      {"ab", Bytes({0x61, 0, 0x62, 0, 0, 0})},
      {"\xD6\xD0", Bytes({0x2D, 0x4E, 0, 0})},     // 中
      {"\x80", Bytes({0xAC, 0x20, 0, 0})},         // euro sign
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToUtf16(c.text), c.withTerminator) << c.text;
    const ByteBuffer dropped = c.withTerminator.empty() ? ByteBuffer() : c.withTerminator.substr(0, c.withTerminator.size() - 2);
    EXPECT_EQ(TextToUtf16(c.text, true), dropped) << c.text;
  }
}

TEST(Utf16ToText, UnitsUpToTheFirstZeroUnit) {
  struct Case {
    ByteBuffer utf16le;
    Text text;
  };
  const Case cases[] = {
      {Bytes({0x61, 0, 0x62, 0}), "ab"},
      {Bytes({0x61, 0, 0, 0, 0x62, 0}), "a"},
      {Bytes({0x61, 0, 0x62}), "a"},  // the odd last byte is no unit
      {ByteBuffer(), ""},
      {Bytes({0x61}), ""},
      {Bytes({0, 0}), ""},
      {Bytes({0x2D, 0x4E, 0xAC, 0x20}), "\xD6\xD0\x80"},
      {Bytes({0x01, 0x0E}), "?"},                    // Thai ko kai: the default character
      {Bytes({0x65, 0, 0x01, 0x03}), "\xA8\xA6"},    // e + combining acute composes to é
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToText(c.utf16le), c.text) << c.text;
}

// Each platform's converter has its own answer: our stand-in (ICU) gives U+FFFD for the
// truncated character and one default character for the emoji; the system's code page 936
// conversion (measured under Wine 8) gives '?' and one default character per UTF-16 unit.
TEST(TextToUtf16, TruncatedCharacterBecomesOneReplacementUnit) {
#ifdef _WIN32
  const ByteBuffer replaced = Bytes({'A', 0, '?', 0, 0, 0});
#else
  const ByteBuffer replaced = Bytes({'A', 0, 0xFD, 0xFF, 0, 0});
#endif
  EXPECT_EQ(TextToUtf16("A\xD6"), replaced);
}

TEST(Utf16ToText, EmojiBecomesDefaultCharacters) {
#ifdef _WIN32
  const Text replaced = "a??b";
#else
  const Text replaced = "a?b";
#endif
  EXPECT_EQ(Utf16ToText(Bytes({'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 'b', 0})), replaced);
}

TEST(Charset, RoundTripOfGbkText) {
  const Text text = TextFromUtf8("帖子1 标题：中文€　ok");
  EXPECT_EQ(Utf16ToText(TextToUtf16(text)), text);
}

#ifndef _WIN32
// Each run starts a fresh process, so the bindings table is still unbound inside it.
class CharsetBindingsDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CharsetBindingsDeathTest, EmptyTextCallsNoConversion) {
  EXPECT_EXIT(
      {
        TextToUtf16("");
        Utf16ToText(ByteBuffer("a", 1));
        std::exit(standin::ExportLookupCount("MultiByteToWideChar") == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CharsetBindingsDeathTest, ConvertsThroughEntry17AndTheTwoSeparateEntries18And19) {
  EXPECT_EXIT(
      {
        TextToUtf16("a");
        const bool entry17Once = standin::ExportLookupCount("MultiByteToWideChar") == 1;
        Utf16ToText(TextToUtf16("b"));
        // The measuring and the converting call are two entries, each bound on its own.
        const bool entries18And19 = standin::ExportLookupCount("WideCharToMultiByte") == 2;
        Utf16ToText(TextToUtf16("c"));
        const bool boundOnce = standin::ExportLookupCount("MultiByteToWideChar") == 1 &&
                               standin::ExportLookupCount("WideCharToMultiByte") == 2;
        std::exit(entry17Once && entries18And19 && boundOnce ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace velthorn
