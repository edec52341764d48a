// Text operations: byte counts and positions, character-aware search, replace and split,
// spaces, comparison, joining, truncation; never a split character or a read past the end.
#include "text/text_operations.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "text/utf8.h"

namespace velthorn {
namespace {

// 中 D6 D0, 啊 B0 A1 (second byte 0xA1), full-width space A1 A1, 癧 B0 5B (second byte '[').
const Text kZhong = "\xD6\xD0";
const Text kA = "\xB0\xA1";
const Text kWideSpace = "\xA1\xA1";
const Text kBracketTrail = "\xB0\x5B";

// One table serves three functions: TextLeft and TextRight use only count, and start matters to
// TextMid alone. A start below 1 gives TextMid an empty result, whereas TextFind takes such a
// start as 1.
TEST(TextParts, LeftRightMidCountBytes) {
  struct Case {
    Text text;
    int start, count;
    Text left, right, mid;
  };
  const Case cases[] = {
      {"abcdef", 2, 3, "abc", "def", "bcd"},
      {"abc", 1, 3, "abc", "abc", "abc"},
      {"abc", 3, 10, "abc", "abc", "c"},        // counts past the end give what there is
      {"abc", 4, 1, "a", "c", ""},              // start past the end
      {"abc", 0, 2, "ab", "bc", ""},            // start below 1
      {"abc", -5, 2, "ab", "bc", ""},
      {"abc", 1, 0, "", "", ""},
      {"abc", 1, -1, "", "", ""},
      {"", 1, 1, "", "", ""},
      {"a" + kZhong, 2, 1, "a", "\xD0", "\xD6"},  // byte counts, not characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextLeft(c.text, c.count), c.left) << c.text << " " << c.count;
    EXPECT_EQ(TextRight(c.text, c.count), c.right) << c.text << " " << c.count;
    EXPECT_EQ(TextMid(c.text, c.start, c.count), c.mid) << c.text << " " << c.start << " " << c.count;
  }
  EXPECT_EQ(TextLength(""), 0);
  EXPECT_EQ(TextLength("a" + kZhong), 3);
  // Adding this start and count as int would overflow, so the end of the piece must not be worked
  // out that way.
  EXPECT_EQ(TextMid("abc", INT_MAX, INT_MAX), "");
  EXPECT_EQ(TextLeft("abc", INT_MAX), "abc");
}

// start and expected are one-based byte positions, and expected is -1 when nothing is found. A
// two-byte character therefore moves later positions on by two.
struct FindCase {
  const char* name;
  Text text, sought;
  int start;
  bool caseInsensitive;
  int expected;
};

class TextFindCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(TextFindCases, GivesOneBasedPositionOrMinusOne) {
  const FindCase& c = GetParam();
  EXPECT_EQ(TextFind(c.text, c.sought, c.start, c.caseInsensitive), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, TextFindCases,
    ::testing::Values(FindCase{"First", "abcabc", "bc", 1, false, 2}, FindCase{"FromStart", "abcabc", "bc", 3, false, 5},
                      FindCase{"AtStart", "abcabc", "bc", 5, false, 5},
                      FindCase{"Missing", "abcabc", "x", 1, false, -1},
                      FindCase{"StartBelowOne", "abc", "a", -3, false, 1},
                      FindCase{"StartPastEnd", "abc", "c", 4, false, -1},
                      FindCase{"LongerThanText", "ab", "abc", 1, false, -1},
                      FindCase{"AtVeryEnd", "abc", "c", 1, false, 3},
                      FindCase{"WholeText", "abc", "abc", 1, false, 1},
                      FindCase{"EmptyText", "", "a", 1, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty sought text is reported at 1, not at start, but only while start lies within the text:
// in "abc" start 3 still gives 1 and start 4 gives -1.
INSTANTIATE_TEST_SUITE_P(
    EmptySought, TextFindCases,
    ::testing::Values(FindCase{"IsAtOne", "abc", "", 1, false, 1}, FindCase{"IsAtOneWhateverTheStart", "abc", "", 3, false, 1},
                      FindCase{"NotInEmptyStretch", "abc", "", 4, false, -1},
                      FindCase{"NotInEmptyText", "", "", 1, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A match has to begin and end on character boundaries. In B0 A1 A1 A1 the bytes A1 A1 also occur
// at position 2, but that is the second half of 啊, so the full-width space is found at 3. A start
// on a second byte goes back to the first, which is how start 3 in "a" D6 D0 finds 中 at 2.
INSTANTIATE_TEST_SUITE_P(
    Characters, TextFindCases,
    ::testing::Values(FindCase{"SecondByteNeverStartsMatch", kBracketTrail + "x", "[", 1, false, -1},
                      FindCase{"AfterTwoByteCharacter", kBracketTrail + "[", "[", 1, false, 3},
                      FindCase{"SecondByteA1", kA + kWideSpace, kWideSpace, 1, false, 3},
                      FindCase{"TwoByteSought", "a" + kZhong + kZhong, kZhong, 1, false, 2},
                      FindCase{"StartInsideCharacterRealigns", kBracketTrail + "[", "[", 2, false, 3},
                      FindCase{"StartInsideCharacterFindsIt", "a" + kZhong, kZhong, 3, false, 2},
                      FindCase{"LoneLeadByteAtEndIsACharacter", "a\xD6", "\xD6", 1, false, 2},
                      FindCase{"SoughtEndingInLeadNeverTakesHalf", kZhong, "\xD6", 1, false, -1},
                      FindCase{"SoughtEndingInLeadAtTextEnd", kZhong + "\xD6", "\xD6", 1, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Folding covers the ASCII letters and only where they are whole characters. C0 and E0 differ by
// the same 32 as A and a, yet stay different.
INSTANTIATE_TEST_SUITE_P(
    LetterCase, TextFindCases,
    ::testing::Values(FindCase{"ExactByDefault", "Set-Cookie", "cookie", 1, false, -1},
                      FindCase{"FoldsAsciiLetters", "Set-Cookie", "COOKIE", 1, true, 5},
                      FindCase{"NoOtherBytesFolded", "\xC0", "\xE0", 1, true, -1},
                      // The second byte 'A' (0x41) of a two-byte character is never folded.
                      FindCase{"NeverFoldsSecondBytes", "\xB0\x41", "\xB0\x61", 1, true, -1},
                      FindCase{"SecondBytesStillMatchExactly", "x\xB0\x41", "\xB0\x41", 1, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFind, LargeTextsWithManyNearMatchesAreSearchedToTheEnd) {
  // Many false starts: every trail byte begins a byte match that is not a character match.
  Text text;
  // The text is 400000 bytes of B0 A1 and the sought text repeats A1 B0, so it fits byte for byte
  // from nearly every second byte, never from a character's start. A search that compared all 600
  // bytes before checking the boundary would do that work again and again.
  for (int i = 0; i < 200000; ++i) text += kA;
  Text sought;
  for (int i = 0; i < 300; ++i) sought += "\xA1\xB0";
  EXPECT_EQ(TextFind(text, sought), -1);
  // The x is byte 400001 and restores the alignment, so the sought text begins a character at
  // 400002.
  EXPECT_EQ(TextFind(text + "x" + sought, sought), 400002);
  const Text aaa(100000, 'a');
  // The sought text is 5001 bytes long and must end on the b at byte 100001, so it starts at
  // 95001. Before that, every position matches up to 5000 letters and then fails, which makes a
  // plain scan slow.
  EXPECT_EQ(TextFind(aaa + "b", Text(5000, 'a') + "b"), 95001);
}

// caseSensitive has the opposite sense of caseInsensitive in FindCase, so a row copied from one
// table to the other needs its flag turned round.
struct ReplaceCase {
  const char* name;
  Text text, sought, replacement;
  int start, count;
  bool caseSensitive;
  Text expected;
};

class TextReplaceCases : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(TextReplaceCases, ReplacesTheOccurrencesAsked) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(TextReplace(c.text, c.sought, c.replacement, c.start, c.count, c.caseSensitive), c.expected);
}

// The search goes on after the occurrence just replaced, in the original text. So "aaaa" holds two
// of "aa" and not three, and replacing a by aa in "ab" ends with "aab" instead of finding its own
// output again.
INSTANTIATE_TEST_SUITE_P(
    Counts, TextReplaceCases,
    ::testing::Values(ReplaceCase{"All", "a-b-c", "-", "+", 1, -1, true, "a+b+c"},
                      ReplaceCase{"AnyNegativeCountIsAll", "a-b-c", "-", "+", 1, -7, true, "a+b+c"},
                      ReplaceCase{"First", "a-b-c", "-", "+", 1, 1, true, "a+b-c"},
                      ReplaceCase{"CountZero", "a-b-c", "-", "+", 1, 0, true, "a-b-c"},
                      ReplaceCase{"MoreThanThere", "a-b", "-", "+", 1, 5, true, "a+b"},
                      ReplaceCase{"Removes", "a-b-c", "-", "", 1, -1, true, "abc"},
                      ReplaceCase{"Grows", "a-b", "-", "<=>", 1, -1, true, "a<=>b"},
                      ReplaceCase{"NoOverlap", "aaaa", "aa", "b", 1, -1, true, "bb"},
                      ReplaceCase{"ReplacementNotRescanned", "ab", "a", "aa", 1, -1, true, "aab"}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes before start are kept, except that a start on a second byte takes in the whole character:
// 中 is replaced with start 2 although its first byte is at 1.
INSTANTIATE_TEST_SUITE_P(
    Starts, TextReplaceCases,
    ::testing::Values(ReplaceCase{"BytesBeforeStartKept", "a-b-c", "-", "+", 3, -1, true, "a-b+c"},
                      ReplaceCase{"StartBelowOne", "a-b", "-", "+", -2, -1, true, "a+b"},
                      ReplaceCase{"StartPastEnd", "a-b", "-", "+", 4, -1, true, "a-b"},
                      ReplaceCase{"StartInsideCharacterRealigns", kZhong + "-", kZhong, "z", 2, -1, true, "z-"},
                      ReplaceCase{"EmptyText", "", "-", "+", 1, -1, true, ""},
                      ReplaceCase{"EmptySought", "a-b", "", "+", 1, -1, true, "a-b"}),
    [](const auto& info) { return std::string(info.param.name); });

// Replacing half a character would leave the other half to pair with whatever follows and garble
// the rest of the text, so a one-byte sought text matches a lead byte only where that byte stands
// alone at the end.
INSTANTIATE_TEST_SUITE_P(
    Characters, TextReplaceCases,
    ::testing::Values(ReplaceCase{"SecondByteNotReplaced", kBracketTrail + "[", "[", "(", 1, -1, true, kBracketTrail + "("},
                      ReplaceCase{"OneByteSoughtAndLoneLeadAtEnd", "a\xD6", "a", "b", 1, -1, true, "b\xD6"},
                      ReplaceCase{"LoneLeadAtEndReplaced", "a\xD6", "\xD6", "b", 1, -1, true, "ab"},
                      ReplaceCase{"HalfCharacterNotReplaced", kZhong + "x", "\xD6", "b", 1, -1, true, kZhong + "x"},
                      ReplaceCase{"WideSpaceAfterA1Trail", kA + kWideSpace, kWideSpace, " ", 1, -1, true, kA + " "}),
    [](const auto& info) { return std::string(info.param.name); });

// The literal B0 41 is kept apart from the a after it, since a hexadecimal escape reads on through
// every hex digit.
INSTANTIATE_TEST_SUITE_P(
    LetterCase, TextReplaceCases,
    ::testing::Values(ReplaceCase{"Exact", "aAa", "a", "x", 1, -1, true, "xAx"},
                      ReplaceCase{"Folded", "aAa", "a", "x", 1, -1, false, "xxx"},
                      ReplaceCase{"SecondByteNotFolded", "\xB0\x41" "a", "\xB0\x61", "x", 1, -1, false, "\xB0\x41" "a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextReplace, QuoteMarkerInLargeTextInLinearTime) {
  const Text marker = TextFromUtf8("#引号");
  Text text, expected;
  // Each replacement is shorter than the marker, so moving the rest of the text down every time
  // would cost quadratic time. No time limit is checked here; such a change would show only as a
  // slow test.
  for (int i = 0; i < 100000; ++i) {
    text += "x=" + marker + kZhong;
    expected += "x=\"" + kZhong;
  }
  EXPECT_EQ(TextReplace(text, marker, "\""), expected);
}

TEST(TextSplit, ItemsBetweenSeparators) {
  struct Case {
    Text text, separator;
    TextList items;
  };
  // A separator closes the item before it, and what is left at the end becomes an item only if it
  // is not empty. So "a;;b;" gives three items, ";" gives one empty item and an empty text gives
  // none. An empty separator leaves the text whole.
  const Case cases[] = {
      {"a;;b;", ";", {"a", "", "b"}},
      {";", ";", {""}},
      {"", ";", {}},
      {";a", ";", {"", "a"}},
      {"a", ";", {"a"}},
      {"a; b; c", "; ", {"a", "b", "c"}},
      {"a;b", "", {"a;b"}},
      {"a" + kBracketTrail + "[b", "[", {"a" + kBracketTrail, "b"}},  // no split at a second byte
      {kZhong + "\xD6", "\xD6", {kZhong}},                            // final lone lead byte
  };
  for (const Case& c : cases) EXPECT_EQ(TextSplit(c.text, c.separator), c.items) << c.text;
}

TEST(TextSpaces, TrimAndRemoveSpaces) {
  struct Case {
    Text text, trimmed, withoutSpaces;
  };
  // Trimming from the right cannot judge by the last bytes alone: B0 A1 A1 ends in the two bytes
  // of a full-width space, but the first A1 belongs to 啊. Whether a space may go depends on where
  // characters begin, counted from the front.
  const Case cases[] = {
      {"  a b  ", "a b", "ab"},
      {kWideSpace + "a" + kWideSpace + " ", "a", "a"},
      {"   ", "", ""},
      {"", "", ""},
      {"\ta\n", "\ta\n", "\ta\n"},  // only 0x20 and the full-width space are spaces
      // 啊 ends in 0xA1; a lone 0xA1 after it is no full-width space.
      {kA + "\xA1", kA + "\xA1", kA + "\xA1"},
      {kA + kWideSpace, kA, kA},
      {" a\xD6", "a\xD6", "a\xD6"},  // final lone lead byte
      {"a \xA1", "a \xA1", "a\xA1"},
      {"\xB0 x", "\xB0 x", "\xB0 x"},  // the second byte 0x20 belongs to its character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextTrim(c.text), c.trimmed) << c.text;
    EXPECT_EQ(TextRemoveSpaces(c.text), c.withoutSpaces) << c.text;
  }
}

TEST(TextCompare, UnsignedBytesAndShorterFirst) {
  struct Case {
    Text a, b;
    int expected;
  };
  // The results are exactly -1, 0 or 1, so callers may compare with those values. 0x80 sorts after
  // a because bytes count as unsigned; as signed char it would be negative and come first.
  const Case cases[] = {
      {"", "", 0}, {"a", "a", 0}, {"a", "b", -1}, {"b", "a", 1}, {"a", "ab", -1},
      {"ab", "a", 1}, {"A", "a", -1}, {"\x80", "a", 1}, {"", "a", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(TextCompare(c.a, c.b), c.expected) << c.a << " " << c.b;
  EXPECT_EQ(TextCompare(Text(), ""), 0);
}

TEST(TextConcat, JoinsTwoOrMoreTextsInOrder) {
  const Text a = "a";
  EXPECT_EQ(TextConcat(a, "b"), "ab");
  EXPECT_EQ(TextConcat(a, kZhong, "c", Text()), "a" + kZhong + "c");
  EXPECT_EQ(TextConcat(Text(), Text()), "");
  // A text passed by name keeps its value; only one handed over with std::move may be used up.
  EXPECT_EQ(a, "a");
}

TEST(BytesConcat, JoinsBuffersWithZeroBytes) {
  // The lengths are given because a buffer made from the bare literal would stop at its first zero
  // byte.
  const ByteBuffer zero("\0", 1);
  EXPECT_EQ(BytesConcat(zero, ByteBuffer("a\0b", 3)), ByteBuffer("\0a\0b", 4));
  EXPECT_EQ(BytesConcat(ByteBuffer(), ByteBuffer(), ByteBuffer()), ByteBuffer());
  EXPECT_EQ(zero.size(), 1u);
}

TEST(BytesConcat, AppendsInPlaceToAMovedBuffer) {
  ByteBuffer body;
  const ByteBuffer chunk(1000, 'x');
  std::size_t reallocations = 0;
  // The address of the storage is remembered, and a change of address after an append counts as
  // one reallocation.
  const char* storage = body.data();
  for (int i = 0; i < 2000; ++i) {
    // std::move lets the call take over the storage of body with its spare capacity. Without it
    // each of the 2000 rounds would copy all that was gathered so far, about 2 GB in total. With
    // doubling from 1000 bytes, eleven further steps are enough for 2000000.
    body = BytesConcat(std::move(body), chunk);
    if (body.data() != storage) ++reallocations, storage = body.data();
  }
  EXPECT_EQ(body.size(), 2000000u);
  // Geometric growth: a few dozen moves of the storage, not one per chunk.
  EXPECT_LT(reallocations, 40u);
}

TEST(TruncateToInteger, TowardZero) {
  EXPECT_EQ(TruncateToInteger(2.5), 2);
  EXPECT_EQ(TruncateToInteger(-2.5), -2);
  EXPECT_EQ(TruncateToInteger(7.0 / 2), 3);
  EXPECT_EQ(TruncateToInteger(-0.9), 0);
  // Converting a double outside the range of int is undefined behaviour in C++, as is converting
  // NaN, so the function has to catch these values before the cast: too large gives INT_MAX, too
  // small INT_MIN, and NaN gives 0.
  EXPECT_EQ(TruncateToInteger(1e300), INT_MAX);
  EXPECT_EQ(TruncateToInteger(-1e300), INT_MIN);
  EXPECT_EQ(TruncateToInteger(std::nan("")), 0);
}

}  // namespace
}  // namespace velthorn
