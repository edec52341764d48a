// TextFromUtf8 / TextToUtf8: literals and command-line text to code page 936 and back.
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace velthorn {
namespace {

TEST(Utf8, ConvertsBothWays) {
  struct Case {
    std::string utf8;
    Text text;
  };
  const Case cases[] = {
      {"", ""},
      {"ab=1", "ab=1"},
      {"\xE9\x85\x8D\xE7\xBD\xAE.ini", "\xC5\xE4\xD6\xC3.ini"},  // 配置.ini
      {"\xE2\x82\xAC", "\x80"},                                   // euro sign
      {"\xE3\x80\x80", "\xA1\xA1"},                               // full-width space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextFromUtf8(c.utf8), c.text) << c.utf8;
    EXPECT_EQ(TextToUtf8(c.text), c.utf8) << c.utf8;
  }
}

TEST(Utf8, WhatCodePage936LacksBecomesQuestionMark) {
  // An emoji: one mark from our converter, one per UTF-16 unit from the system's (Wine 8).
#ifdef _WIN32
  EXPECT_EQ(TextFromUtf8("a\xF0\x9F\x98\x80" "b"), "a??b");
#else
  EXPECT_EQ(TextFromUtf8("a\xF0\x9F\x98\x80" "b"), "a?b");
#endif
  EXPECT_EQ(TextFromUtf8("\xE0\xB8\x81"), "?");             // Thai ko kai
  EXPECT_EQ(TextFromUtf8("a\xFF"), "a?");                   // invalid UTF-8
}

TEST(Utf8, InvalidCodePage936BecomesReplacementCharacter) {
  // U+FFFD from our converter; the system's default character on Windows (Wine 8).
#ifdef _WIN32
  EXPECT_EQ(TextToUtf8("A\xD6"), "A?");
#else
  EXPECT_EQ(TextToUtf8("A\xD6"), "A\xEF\xBF\xBD");
#endif
}

}  // namespace
}  // namespace velthorn
