// What watch and posts say instead of guessing: the layout to try on a page another built-in
// layout reads, and where the page number goes in an address without one.
#include "posts/layout_hints.h"

#include <gtest/gtest.h>

#include "support/test_pages.h"

namespace velthorn::posts {
namespace {

const Layout& Discuz() { return *BuiltInLayout("discuz"); }

TEST(LayoutHints, NameTheLayoutToTryInsteadOfGuessing) {
  const Layout& window = *BuiltInLayout(kDefaultLayoutName);
  const Text discuzPage = testing::ReadTestPage("discuz_x34_page1_gbk.html");
  EXPECT_EQ(MissingMarkerHint(window, discuzPage),
            "the first page has no \"< N){\" marker but a Discuz! pager of 12 pages: try --layout discuz");
  EXPECT_EQ(NoPostsHint(window, discuzPage), "the page looks like a Discuz! page: try --layout discuz");
  // Nothing to say of an ordinary page, nor when the layout is the one to use.
  const Text plain = testing::ReadTestPage("no_posts_gbk.html");
  EXPECT_EQ(MissingMarkerHint(window, plain), "");
  EXPECT_EQ(NoPostsHint(window, plain), "");
  EXPECT_EQ(NoPostsHint(Discuz(), discuzPage), "");
  EXPECT_EQ(MissingMarkerHint(Discuz(), discuzPage), "");

  EXPECT_NE(OnePageAddressHint(window, "http://forum/viewtopic?t=5").find("watched as one page"), std::string::npos);
  EXPECT_EQ(OnePageAddressHint(window, "http://forum/thread-5-1.html"), "");
  EXPECT_EQ(OnePageAddressHint(Discuz(), "http://bbs/forum.php?mod=viewthread&tid=5"), "");
}

}  // namespace
}  // namespace velthorn::posts
