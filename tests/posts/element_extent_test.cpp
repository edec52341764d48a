// Where an element ends: the closing tag of the same name at the same depth, whatever lies
// inside (nested elements, comments, scripts, quotes holding '>'), for a table of markup.
#include "posts/element_extent.h"

#include <gtest/gtest.h>

#include <string>

namespace velthorn::posts {
namespace {

struct ExtentCase {
  const char16_t* Markup;  // "[" marks where the content starts, "]" where it ends
  const char16_t* Name;
};

TEST(ElementExtent, TheContentRunsToTheClosingTagAtTheSameDepth) {
  const ExtentCase cases[] = {
      {u"<div class=\"content\">[text]</div>", u"div"},
      {u"<div>[a<div>b<div>c</div></div>d]</div><div>next</div>", u"div"},
      {u"<DIV>[a<div>b</DIV>c]</Div>", u"div"},
      {u"<td>[<table><tr><td>x</td></tr></table>]</td></tr>", u"td"},
      {u"<div>[<divider>x</divider><div-x>y</div-x>]</div>", u"div"},
      {u"<div>[<!-- </div> -->a]</div>", u"div"},
      {u"<div>[<script>if (a) '</div>';</script><style>i{}</style>b]</div>", u"div"},
      {u"<div>[<div title=\"a>b\" data-x='</div>'>c</div>]</div>", u"div"},
      {u"<div>[<div />a]</div>", u"div"},
      {u"<article>[<article class=\"body\">a</article>]</article>", u"article"},
  };
  for (const ExtentCase& c : cases) {
    std::u16string markup = c.Markup;
    const std::size_t start = markup.find(u'[');
    markup.erase(start, 1);
    const std::size_t end = markup.find(u']');
    markup.erase(end, 1);
    SCOPED_TRACE(std::string(markup.begin(), markup.end()));
    EXPECT_EQ(ElementNameBefore(markup, start), c.Name);
    EXPECT_EQ(ElementContentEnd(markup, start, c.Name), end);
  }
}

TEST(ElementExtent, AnElementThatNeverClosesHasNoEnd) {
  EXPECT_EQ(ElementContentEnd(u"<div><div>a</div>b", 5, u"div"), std::u16string_view::npos);
  EXPECT_EQ(ElementContentEnd(u"<div>a<div", 5, u"div"), std::u16string_view::npos);
  EXPECT_EQ(ElementContentEnd(u"<div>a<!-- b", 5, u"div"), std::u16string_view::npos);
}

TEST(ElementExtent, OnlyAnOpeningTagHasAName) {
  for (const char16_t* markup : {u"</div>", u"<br/>", u"text>", u"<>", u"", u"<1a>"}) {
    const std::u16string_view view = markup;
    EXPECT_EQ(ElementNameBefore(view, view.size()), u"") << std::string(view.begin(), view.end());
  }
  const std::u16string_view cell = u"<td class=t_f id=\"postmessage_1\">";
  EXPECT_EQ(ElementNameBefore(cell, cell.size()), u"td");
}

}  // namespace
}  // namespace velthorn::posts
