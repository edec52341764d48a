// Automation strings from and to code page 936 give exactly what the code page core gives,
// for short and large texts.
#include "winapi/com/ansi_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The decoding of a part of a page into room of its own, and the places a page may be cut at:
// wherever they fall, the parts decoded one by one give the units of the whole text (a lead
// byte before a line feed or before ASCII, the euro's single byte, a pair whose second byte is
// ASCII, a lead byte at the very end).
TEST(AnsiString, PartsCutWhereACharacterStartsDecodeToTheWhole) {
  const std::string text = "\n<a>\xD6\xD0\n\xD6\n\x81\x41\n\x80\n\xCE\xC4 x\xD6 \r\n\xA1\xA1\n\n" "end\xD6";
  const std::u16string whole = com::StringFromAnsi(text);
  std::u16string room(text.size(), u'\0');
  ASSERT_EQ(com::DecodeAnsiInto(text, room.data()), static_cast<std::ptrdiff_t>(whole.size()));
  EXPECT_EQ(room.substr(0, whole.size()), whole);
  for (const auto cut : {&com::AnsiCutAfter, &com::AnsiLineCutAfter}) {
    std::vector<std::size_t> places;
    for (std::size_t from = 0; from <= text.size(); ++from) {
      const std::size_t at = cut(text, from);
      if (at == std::string_view::npos) continue;
      ASSERT_GT(at, from);
      places.push_back(at);
      if (cut == &com::AnsiLineCutAfter) {
        EXPECT_EQ(text[at - 1], '\n') << at;
      }
      const std::u16string parts = com::StringFromAnsi(std::string_view(text).substr(0, at)) +
                                   com::StringFromAnsi(std::string_view(text).substr(at));
      EXPECT_EQ(parts, whole) << "cut at " << at;
    }
    EXPECT_GE(places.size(), 6u);
  }
  // A line feed after a lead byte is no place for a line cut, nor a pair's second byte...
  EXPECT_EQ(com::AnsiLineCutAfter(text, 8), 12u);
  // ...but after a pair whose second byte is ASCII a text may be cut.
  EXPECT_EQ(com::AnsiCutAfter(text, 9), 11u);
  EXPECT_EQ(com::AnsiCutAfter("\xD6\xD0\xCE", 0), std::string_view::npos);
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

TEST(AnsiString, ALargeTextOfOneLineDecodesInPartsToo) {
  // A minified page: no line feed at all, and lead bytes before every ASCII byte a cut
  // could fall after.
  std::string text;
  while (text.size() < (5u << 20)) text += "<div>\xD6\xD0\xCE\xC4\xD6<\x81\x41\xD6\xD0</div>";
  const std::u16string units = standin::DecodeCodePage936(text);
  for (unsigned threads : {1u, 3u, 16u}) {
    engine::SetSearchThreads(threads);
    EXPECT_TRUE(com::SharedStringFromAnsi(text)->View() == units) << threads;
  }
  engine::SetSearchThreads(0);
}

}  // namespace
