// Automation strings from and to code page 936 give exactly what the code page core gives,
// for short and large texts.
#include "winapi/com/ansi_string.h"

#include <gtest/gtest.h>

#include "engine/search_threads.h"
#include "winapi/codepage/code_page_936.h"

namespace {

TEST(AnsiString, ConvertsBothWaysLikeTheCodePage) {
  for (std::string_view text : {std::string_view(""), std::string_view("plain ascii\t\n"),
                                std::string_view("\xD6\xD0\xCE\xC4 and ascii"), std::string_view("\x80 euro"),
                                std::string_view("truncated \xD6"), std::string_view("nul\0inside", 10)}) {
    const std::u16string units = com::StringFromAnsi(text);
    EXPECT_EQ(units, standin::DecodeCodePage936(text));
    EXPECT_TRUE(com::SharedStringFromAnsi(text)->View() == units);
    EXPECT_EQ(com::AnsiFromString(units), standin::EncodeCodePage936(units));
  }
  EXPECT_EQ(com::AnsiFromString(u"\U0001F600"), "?");
}

TEST(AnsiString, ALargeTextConvertsAsTheCodePageConvertsIt) {
  // Lines of Chinese and ASCII (a large page is decoded in parts, split after line feeds),
  // with a lead byte just before a line feed near each place a split could fall, and a
  // truncated lead byte at the end.
  std::string text;
  for (int quarter = 1; quarter <= 4; ++quarter) {
    while (text.size() < quarter * (5u << 20) / 4) text += "<div>\xD6\xD0\xCE\xC4 post</div>\n";
    text += "broken \xD6\n\xD6\n\xCE\xC4\r\n";
  }
  text += "\xD6";
  const std::u16string units = standin::DecodeCodePage936(text);
  EXPECT_EQ(com::StringFromAnsi(text), units);
  // In one part and in as many as the threads a search takes (the parts decode in place).
  for (unsigned threads : {1u, 2u, 3u, 5u, 16u}) {
    engine::SetSearchThreads(threads);
    const auto shared = com::SharedStringFromAnsi(text);
    EXPECT_TRUE(shared->View() == units) << threads;
    EXPECT_TRUE(shared->KnownValidUtf16());
  }
  engine::SetSearchThreads(0);
  EXPECT_EQ(com::AnsiFromString(units), standin::EncodeCodePage936(units));
}

}  // namespace
