// Character references as a browser reads them in text: names from the generated table,
// legacy names without a semicolon, numbers decimal and hexadecimal, and the odd ones.
#include "text/html_entities.h"

#include <gtest/gtest.h>

namespace velthorn {
namespace {

struct Case {
  const char* Written;
  const char* Read;
};

TEST(DecodeHtmlEntities, ReadsEveryKindOfReferenceAsABrowserDoes) {
  const Case cases[] = {
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"&nbsp;", "\xC2\xA0"},
      {"&hellip;&mdash;&ldquo;&rdquo;&copy;&hearts;", "…—“”©♥"},
      {"&NotSquareSubsetEqual;&bne;", "⋢=\xE2\x83\xA5"},  // a long name; one of two code points
      {"&#20013;&#x6587;&#X6587;", "中文文"},
      {"&#128512;", "😀"},
      {"&#38", "&"},                                       // a number needs no semicolon
      {"&#0;&#xD800;&#x110000;&#99999999999999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&#150;&#x80;&#x81;", "–€\xC2\x81"},                // windows-1252's characters for 0x80-0x9F
      {"&amp &copy2019 &notit;", "& ©2019 ¬it;"},          // legacy names without a semicolon
      {"&hellip &nosuch; & &; &# &#x;", "&hellip &nosuch; & &; &# &#x;"},  // left as written
      {"AT&T", "AT&T"},
      {"&&amp;amp;", "&&amp;"},                            // decoded once, never twice
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeHtmlEntities(c.Written), c.Read) << c.Written;
}

TEST(DecodeHtmlEntities, TheTableHoldsTheWholeStandardList) {
  // Names from both ends of the sorted table and from its middle.
  EXPECT_EQ(DecodeHtmlEntities("&AElig;&zwnj;&Mu;&mu;&zopf;"), "Æ\xE2\x80\x8CΜμ𝕫");
}

}  // namespace
}  // namespace velthorn
