// ExtractBetween: first left marker, the first right marker after it, the quote marker.
#include "text/extract_between.h"

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace velthorn {
namespace {

// Runs ExtractBetween over three tables of rows that share one fixture and one test body, so a new
// case is a new row. The tables fix how the two markers are paired, how the one-based start and
// letter case act on the search, and how the marker #引号 stands for a double quote. Two plain tests
// follow, one for two-byte characters with start and case left at their defaults, one for
// ResolveQuoteMarkers alone. The row's name becomes part of the gtest name, so it must be unique
// within its table and hold no spaces or punctuation.
struct Case {
  const char* name;
  Text source, left, right;
  int start;
  bool caseInsensitive;
  Text expected;
};

class ExtractBetweenCases : public ::testing::TestWithParam<Case> {};

TEST_P(ExtractBetweenCases, GivesTheBytesBetweenTheMarkers) {
  const Case& c = GetParam();
  EXPECT_EQ(ExtractBetween(c.source, c.left, c.right, c.start, c.caseInsensitive), c.expected);
}

const Text kQuote = TextFromUtf8("#引号");

// The right marker is looked for only past the end of the left one: in "x<>y>" the left marker
// takes bytes 2 and 3, so its own ">" does not count and "y" is the result.
INSTANTIATE_TEST_SUITE_P(
    Markers, ExtractBetweenCases,
    ::testing::Values(
        Case{"CookieValueKeepsLeadingSpace", "Set-Cookie: sid=7; path=/", "Set-Cookie:", ";", 1, false, " sid=7"},
        Case{"LeftMissing", "Set-Cookie: sid=7; path=/", "Cookie2:", ";", 1, false, ""},
        Case{"RightMissing", "a<b", "<", ">", 1, false, ""},
        Case{"AdjacentMarkers", "a<>b", "<", ">", 1, false, ""},
        Case{"RightOnlyBeforeLeft", "a>b<c", "<", ">", 1, false, ""},
        Case{"RightOverlappingLeftNotSeen", "x<>y>", "<>", ">", 1, false, "y"},
        Case{"LaterLeftNotTried", "<a <b>", "<", ">", 1, false, "a <b"},
        Case{"EmptyRight", "abc", "a", "", 1, false, ""},
        Case{"EmptyLeftIsAtStart", "abc;d", "", ";", 1, false, "abc"},
        Case{"EmptySource", "", "<", ">", 1, false, ""},
        Case{"PageNumber", "page (< 12){x", "< ", "){", 1, false, "12"}),
    [](const auto& info) { return std::string(info.param.name); });

// With start 2 the first "<" of "<a> <b>" is already passed, so the one at byte 5 is taken and the
// result is "b".
INSTANTIATE_TEST_SUITE_P(
    StartAndCase, ExtractBetweenCases,
    ::testing::Values(Case{"StartSkipsEarlierLeft", "<a> <b>", "<", ">", 2, false, "b"},
                      Case{"StartPastEnd", "<a>", "<", ">", 9, false, ""},
                      Case{"CaseInsensitiveBothMarkers", "x=SET-COOKIE: v;", "set-cookie:", "V", 1, true, " "},
                      Case{"ExactByDefault", "SET-COOKIE: v;", "set-cookie:", ";", 1, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    QuoteMarker, ExtractBetweenCases,
    ::testing::Values(Case{"StandsForDoubleQuote", "<a href=\"x.htm\">", "href=" + kQuote, kQuote, 1, false, "x.htm"},
                      Case{"SpelledOutNeverLookedFor", "href=" + kQuote + "x" + kQuote, "href=" + kQuote, kQuote, 1,
                           false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractBetween, ChineseMarkersAndSecondBytes) {
  // A right marker "[" that is only the second byte of 癧 (B0 5B) is not seen.
  EXPECT_EQ(ExtractBetween("(\xB0\x5B)[", "(", "["), "\xB0\x5B)");
  const Text source = TextFromUtf8("标题：帖子一；作者");
  EXPECT_EQ(ExtractBetween(source, TextFromUtf8("标题："), TextFromUtf8("；")), TextFromUtf8("帖子一"));
}

TEST(ResolveQuoteMarkers, ReplacesEveryMarker) {
  EXPECT_EQ(ResolveQuoteMarkers(kQuote + "a" + kQuote), "\"a\"");
  EXPECT_EQ(ResolveQuoteMarkers("a"), "a");
}

}  // namespace
}  // namespace velthorn
