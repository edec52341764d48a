// MergeCookies and its helpers: order, replacement, deletion, duplicates, spaces, and the
// cookie texts real servers send.
#include "text/cookies.h"

#include <gtest/gtest.h>

#include <string>

namespace velthorn {
namespace {

// These tests pin down how a cookie text is split into items, merged with newly received ones and
// joined again, along with the helpers for names, look-ups and duplicates. Each MergeCase holds
// the two inputs, then the expected merged text and the expected state of the second argument
// after the call. One parameterised test runs all of them, in three groups. The name field becomes
// part of the test's name, so it must be unique in its group and use only letters, digits and
// underscores.
struct MergeCase {
  const char* name;
  Text cookies, newCookies;
  Text merged, newCookiesAfter;
};

class MergeCookiesCases : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeCookiesCases, RewritesBothTexts) {
  const MergeCase& c = GetParam();
  Text cookies = c.cookies;
  Text newCookies = c.newCookies;
  // The merged text is both returned and written into the first argument, while the second is
  // rewritten too, so both are checked after the call.
  EXPECT_EQ(MergeCookies(cookies, newCookies), c.merged);
  EXPECT_EQ(cookies, c.merged);
  EXPECT_EQ(newCookies, c.newCookiesAfter);
}

// New items come first, then the old ones whose names were not sent again: "c=3; a=1; b=2" with
// "b=9; d=4" gives b, d, c, a. An item whose value is exactly "deleted" removes the old cookie and
// is itself left out of the merged text, yet stays in the second argument. That argument is
// rejoined with a bare ";", the merged text with "; ".
INSTANTIATE_TEST_SUITE_P(
    Merging, MergeCookiesCases,
    ::testing::Values(MergeCase{"NewValueFirst", "a=1; b=2", "b=3", "b=3; a=1", "b=3"},
                      MergeCase{"DeletedIsDropped", "a=1; b=2", "a=deleted", "b=2", "a=deleted"},
                      MergeCase{"DeletedIsExact", "a=1; b=2", "a=DELETED", "a=DELETED; b=2", "a=DELETED"},
                      MergeCase{"NoNewCookies", "a=1", "", "a=1", ""},
                      MergeCase{"BothEmpty", "", "", "", ""},
                      MergeCase{"OnlyNew", "", "x=1; y=2", "x=1; y=2", "x=1;y=2"},
                      MergeCase{"OldDuplicateNamesKeepFirst", "a=1; a=2", "", "a=1", ""},
                      MergeCase{"NewDuplicateNamesKept", "", "a=1; a=2", "a=1; a=2", "a=1;a=2"},
                      MergeCase{"IdenticalItemsOnce", "", "a=1; a=1", "a=1", "a=1;a=1"},
                      MergeCase{"NamesAreCaseSensitive", "A=1", "a=2", "a=2; A=1", "a=2"},
                      MergeCase{"ItemWithoutEqualsReplaced", "flag; b=2", "flag=1", "flag=1; b=2", "flag=1"},
                      MergeCase{"NewOrderThenOldOrder", "c=3; a=1; b=2", "b=9; d=4", "b=9; d=4; c=3; a=1",
                                "b=9;d=4"}),
    [](const auto& info) { return std::string(info.param.name); });

// Spaces vanish even inside a value. The full-width space is the GBK pair A1 A1; its literal is
// split before "1" because a hex escape would otherwise take that digit in.
INSTANTIATE_TEST_SUITE_P(
    Spaces, MergeCookiesCases,
    ::testing::Values(MergeCase{"AroundEquals", "a = 1", "", "a=1", ""},
                      MergeCase{"InsideValue", "", "v=x y", "v=xy", "v=xy"},
                      MergeCase{"FullWidthSpace", "a=\xA1\xA1" "1", "", "a=1", ""},
                      MergeCase{"NoSeparatorSpace", "a=1;b=2", "c=3", "c=3; a=1; b=2", "c=3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first "=" ends a name, so "tok=c=d" replaces "tok=a=b==". An empty value is kept,
// unlike "deleted". An empty item in the middle survives as "; ;", while a trailing semicolon adds
// no item to the merged text.
INSTANTIATE_TEST_SUITE_P(
    ServerTexts, MergeCookiesCases,
    ::testing::Values(
        MergeCase{"ValueHoldingEquals", "tok=a=b==; u=1", "tok=c=d", "tok=c=d; u=1", "tok=c=d"},
        MergeCase{"EmptyValue", "a=1", "a=", "a=", "a="},
        MergeCase{"DeletedAmongMany", "sid=1; theme=dark; lang=zh", "sid=deleted; lang=en",
                  "lang=en; theme=dark", "sid=deleted;lang=en"},
        MergeCase{"EmptyItemsPassThrough", "a=1;;b=2", "", "a=1; ; b=2", ""},
        MergeCase{"TrailingSemicolon", "a=1;", "b=2;", "b=2; a=1", "b=2;"},
        MergeCase{"GbkValue", "name=\xD6\xD0", "x=1", "x=1; name=\xD6\xD0", "x=1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Even-numbered cookies are sent again, so they lead in the new text's order and the odd ones
// follow with their old values.
TEST(MergeCookies, ManyCookiesKeepTheirOrder) {
  Text cookies, newCookies, expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string number = std::to_string(i);
    cookies += (i ? "; c" : "c") + number + "=old";
    if (i % 2 == 0) newCookies += (i ? "; c" : "c") + number + "=new";
  }
  for (int i = 0; i < 20000; i += 2) expected += (i ? "; c" : "c") + std::to_string(i) + "=new";
  // No first-item case is needed here, since c0 already opens the expected text.
  for (int i = 1; i < 20000; i += 2) expected += "; c" + std::to_string(i) + "=old";
  EXPECT_EQ(MergeCookies(cookies, newCookies), expected);
}

TEST(CookieName, BeforeTheFirstEqualsTrimmed) {
  EXPECT_EQ(CookieName("sid=7"), "sid");
  EXPECT_EQ(CookieName(" sid =7=8"), "sid");
  EXPECT_EQ(CookieName("flag"), "flag");
  EXPECT_EQ(CookieName("=x"), "");
  EXPECT_EQ(CookieName(""), "");
}

// Positions count from 1, with -1 for not found: "a=2" is the third item, so 3. IndexOfItem
// compares whole items, so "a" is not found although a cookie of that name exists. The empty item
// counts as a cookie with an empty name.
TEST(CookieHelpers, ListLookUps) {
  const TextList items = {"a=1", "b", "a=2", ""};
  EXPECT_TRUE(HasCookieNamed(items, "a"));
  EXPECT_TRUE(HasCookieNamed(items, "b"));
  EXPECT_TRUE(HasCookieNamed(items, ""));
  EXPECT_FALSE(HasCookieNamed(items, "A"));
  EXPECT_EQ(IndexOfItem(items, "a=2"), 3);
  EXPECT_EQ(IndexOfItem(items, ""), 4);
  EXPECT_EQ(IndexOfItem(items, "a"), -1);
  EXPECT_EQ(IndexOfItem({}, ""), -1);
}

// The empty piece after the last comma of "a,a," is not kept, and an empty separator leaves the
// text unsplit.
TEST(RemoveDuplicateItems, FirstSeenOrder) {
  EXPECT_EQ(RemoveDuplicateItems("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(RemoveDuplicateItems("a,a,", ","), "a");
  EXPECT_EQ(RemoveDuplicateItems("", ","), "");
  EXPECT_EQ(RemoveDuplicateItems("a,a", ""), "a,a");
}

}  // namespace
}  // namespace velthorn
