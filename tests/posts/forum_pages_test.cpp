// The built-in layouts on the real thread pages of public forums (../shared/data/forums/):
// every post of each page in order, with its id, its author and its time, and the pager's page
// and last page as a reader sees them; on the page as it was served, and on the same page as
// a browser saves it, minified to one line, with CR LF line ends and (Discuz!) in GBK. The
// page's engine is what --layout auto takes it for, and no other engine's layout reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "posts/engine_signs.h"
#include "posts/layout.h"
#include "posts/layout_page.h"
#include "posts/saved_page.h"
#include "support/forum_pages.h"

namespace velthorn::posts {
namespace {

TEST(ForumPages, EachEnginesLayoutReadsEveryPostAsTheReaderSeesItHoweverThePageWasSaved) {
  const std::vector<testing::ForumPage> pages = testing::RealForumPages();
  if (pages.empty()) GTEST_SKIP() << "no real forum pages on this machine";
  ASSERT_EQ(pages.size(), testing::WhatReadersSee().size());
  for (const testing::ReadersView& real : testing::WhatReadersSee()) {
    const testing::ForumPage* page = testing::FindForumPage(pages, real.Name);
    ASSERT_NE(page, nullptr) << real.Name;
    const Layout& layout = *BuiltInLayout(real.Layout);
    std::vector<std::string> texts;
    for (const testing::PageVariant& variant : testing::PageVariants(real, page->Bytes)) {
      SCOPED_TRACE(std::string(real.Name) + ", " + variant.What);
      EXPECT_EQ(EngineOfPage(*PageUnits(variant.Bytes, std::nullopt)), real.Layout);
      const std::optional<LayoutPage> read = ReadLayoutPage(layout, variant.Bytes, std::nullopt);
      ASSERT_TRUE(read && read->Ran) << (read ? read->Failure : "refused");
      std::vector<std::string> ids, authors, shown;
      for (const Post& post : read->Posts) {
        ids.push_back(post.Id);
        authors.push_back(post.Cells[1]);
        shown.push_back(post.Cells[2]);
        EXPECT_FALSE(post.Cells[3].empty()) << "the time of post " << post.Id;
      }
      EXPECT_EQ(ids, real.Ids);
      EXPECT_EQ(authors, real.Authors);
      EXPECT_EQ(read->Numbers.Current, real.Current);
      EXPECT_EQ(read->Numbers.Last, real.Last);
      // Only the way the page was written changed, never what a reader sees of a post.
      if (texts.empty()) {
        texts = shown;
      } else if (variant.What != "in GBK") {
        ASSERT_EQ(shown.size(), texts.size());
        for (std::size_t post = 0; post < shown.size(); ++post) EXPECT_TRUE(shown[post] == texts[post]) << "post " << post;
      }
    }
  }
}

TEST(ForumPages, NoEnginesLayoutReadsAnotherEnginesPage) {
  const std::vector<testing::ForumPage> pages = testing::RealForumPages();
  if (pages.empty()) GTEST_SKIP() << "no real forum pages on this machine";
  for (const testing::ReadersView& real : testing::WhatReadersSee()) {
    const testing::ForumPage* page = testing::FindForumPage(pages, real.Name);
    ASSERT_NE(page, nullptr) << real.Name;
    for (const char* other : {"discuz", "phpbb", "vbulletin", "xenforo", "mybb", "smf", "discourse", "nodebb"}) {
      if (std::string(other) == real.Layout) continue;
      const std::optional<LayoutPage> read = ReadLayoutPage(*BuiltInLayout(other), page->Bytes, std::nullopt);
      ASSERT_TRUE(read);
      EXPECT_TRUE(read->Posts.empty()) << real.Name << " read as " << other;
    }
  }
}

}  // namespace
}  // namespace velthorn::posts
