// The page shown, the last page and the posts on a page, as a pager tells them.
#include "posts/page_numbers.h"

#include <gtest/gtest.h>

#include "engine/utf_conversion.h"
#include "posts/unit_search.h"
#include "text/utf8.h"

namespace velthorn::posts {
namespace {

PagerRules Rules() {
  PagerRules rules;
  rules.Areas = {R"re(<div class="pager"[^>]*>[\s\S]*?</div>)re"};
  rules.Current = {R"re(<b>(\d+)</b>)re"};
  rules.Numbers = {R"re(start=\d+">(\d+)</a>)re"};
  rules.PerPage = {R"re(data-per-page="(\d+)")re", R"re(start=(\d+)">(\d+)</a>)re"};
  return rules;
}

PageNumbers Read(const std::string& page, const PagerRules& rules = Rules()) {
  PageNumbers numbers;
  std::string failure;
  EXPECT_TRUE(ReadPageNumbers(rules, SearchText(engine::UnitsFromUtf8(page)), numbers, failure)) << failure;
  return numbers;
}

TEST(PageNumbers, ThePagerTellsThePageShownTheLastAndThePostsOnAPage) {
  struct Case {
    const char* Page;
    std::optional<long long> Current, Last, PerPage;
  };
  const Case cases[] = {
      {R"re(<div class="pager"><a href="?start=0">1</a><b>2</b><a href="?start=20">3</a><a href="?start=80">9</a></div>)re", 2, 9, 10},
      // Every pager of the page counts; numbers outside it do not.
      {R"re(<p><a href="?start=990">100</a></p><div class="pager"><b>1</b></div><div class="pager"><a href="?start=30">4</a></div>)re", 1, 4, 10},
      {R"re(<div class="pager" data-per-page="15"><b>3</b></div>)re", 3, 3, std::nullopt},
      // The last page shown is the page itself.
      {R"re(<div class="pager"><a href="?start=0">1</a><b>2</b></div>)re", 2, 2, std::nullopt},
      // No pager: the only page there is.
      {"<p>one page</p>", 1, 1, std::nullopt},
      // A number no forum serves is no page: the pager then tells nothing.
      {R"re(<div class="pager"><b>0</b><a href="?start=1">99999999999</a></div>)re", 1, 1, std::nullopt},
      // An offset that is not a whole number of pages tells no page size.
      {R"re(<div class="pager"><b>1</b><a href="?start=25">3</a></div>)re", 1, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Page);
    const PageNumbers numbers = Read(c.Page);
    EXPECT_EQ(numbers.Current, c.Current);
    EXPECT_EQ(numbers.Last, c.Last);
    if (c.PerPage) {
      EXPECT_EQ(numbers.PerPage, c.PerPage);
    }
  }
  PagerRules perPage = Rules();
  perPage.Areas.clear();
  EXPECT_EQ(Read(R"re(<i data-per-page="15"></i><a href="?start=30">3</a>)re", perPage).PerPage, 15);
}

TEST(PageNumbers, APatternThatDoesNotRunIsSaidSo) {
  PagerRules rules = Rules();
  rules.Numbers = {"(unclosed"};
  PageNumbers numbers;
  std::string failure;
  EXPECT_FALSE(ReadPageNumbers(rules, SearchText(u"<div class=\"pager\"></div>"), numbers, failure));
  EXPECT_FALSE(failure.empty());
}

TEST(PageNumbers, OnlyDigitsMakeAPageNumber) {
  EXPECT_EQ(PageNumberOf(u"12"), 12);
  EXPECT_EQ(PageNumberOf(u"1000000000"), 1000000000);
  for (const char16_t* text : {u"", u"0", u"1000000001", u"12a", u"-3", u" 4", u"99999999999"}) {
    EXPECT_EQ(PageNumberOf(text), std::nullopt) << std::string(text, text + std::char_traits<char16_t>::length(text));
  }
}

}  // namespace
}  // namespace velthorn::posts
