// RegexObject: options and their defaults, the quote marker, 1-based queries and their
// empty answers, byte positions in code page 936, and one COM initialisation per object.
#include "regex/regex_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

#include "text/utf8.h"
#include "winapi/com/class_registry.h"
#include "winapi/com/com_apartment.h"

namespace velthorn {
namespace {

// Source literals are UTF-8 while the object works on code page 936, so each non-ASCII text goes
// through here first. Positions then count converted bytes: 中 is two there, not the three it has
// in UTF-8.
Text Gbk(std::string_view utf8) { return TextFromUtf8(utf8); }

TEST(RegexObjectCreate, OptionsDefaultToIgnoreCaseMultilineAndAllMatches) {
  RegexObject regex;
  // Ignoring case, both ABC and abc match; asked to respect case, the search is left with the last
  // three letters.
  EXPECT_TRUE(regex.Create("abc", "xABC abc"));
  EXPECT_EQ(regex.MatchCount(), 2);
  EXPECT_TRUE(regex.Create("abc", "xABC abc", /*CaseSensitive=*/true));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.MatchText(1), "abc");

  // The b stands after a line feed. The caret accepts that place in multiline mode, the default,
  // but without it the caret means the start of the subject, where an a stands.
  EXPECT_TRUE(regex.Create("^b", "a\nb"));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_TRUE(regex.Create("^b", "a\nb", std::nullopt, /*MultilineMode=*/false));
  EXPECT_EQ(regex.MatchCount(), 0);

  EXPECT_TRUE(regex.Create("a", "aaa", std::nullopt, std::nullopt, /*FindAll=*/false));
  EXPECT_EQ(regex.MatchCount(), 1);
  // Finding nothing is still a success: the result of Create says that the search ran, and
  // MatchCount says whether it found anything.
  EXPECT_TRUE(regex.Create("z", "aaa", std::nullopt, std::nullopt, /*FindAll=*/false));
  EXPECT_EQ(regex.MatchCount(), 0);
}

TEST(RegexObjectCreate, AnEmptySubjectRunsAndMatchesNothing) {
  RegexObject regex;
  EXPECT_TRUE(regex.Create("abc", ""));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.SubMatchCount(), 0);
}

TEST(RegexObjectCreate, DotNeverCrossesALineBreak) {
  RegexObject regex;
  // In the first pair exactly one character, the line feed, stands between a and b, so the dot's
  // refusal of it is all that prevents a match.
  EXPECT_TRUE(regex.Create("a.b", "a\nb a\r\nb"));
  EXPECT_EQ(regex.MatchCount(), 0);
}

TEST(RegexObjectCreate, ABadPatternFailsAndEveryQueryIsEmpty) {
  RegexObject regex;
  // A good search comes first, so that there is a collection and an empty failure reason for the
  // bad pattern to replace.
  EXPECT_TRUE(regex.Create("b", "abc"));
  EXPECT_EQ(regex.FailureReason(), "");
  EXPECT_FALSE(regex.Create("(b", "abc"));
  // The pattern is two characters long, so offset 2 is its end, where the closing parenthesis was
  // still awaited.
  EXPECT_EQ(regex.FailureReason(), "syntax error at offset 2: missing )");
  EXPECT_EQ(regex.MatchCount(), 0);  // the earlier collection is gone
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.SubMatchCount(), 0);
  // The engine itself exists here, so the refused pattern can still be read back; compare the
  // missing engine below, where GetPattern gives nothing.
  EXPECT_EQ(regex.GetPattern(), "(b");
}

TEST(RegexObjectCreate, AMissingEngineFailsAndEveryQueryIsEmpty) {
  // Declared before the object, so the null registration is still in force whenever the object
  // asks for its engine.
  com::ScopedClassRegistration missing("VBScript.RegExp", nullptr);
  RegexObject regex;
  EXPECT_FALSE(regex.Create("b", "abc"));
  EXPECT_TRUE(regex.Engine.IsEmpty());
  EXPECT_EQ(regex.Subject.AsString(), u"abc");  // the subject is stored all the same
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.GetPattern(), "");
  EXPECT_EQ(regex.ReplaceMatches("x"), "");
  // Read after all the queries and the replacement, so the reason must still name the missing
  // engine and not some later failure.
  EXPECT_EQ(regex.FailureReason(), "the regular-expression engine \"VBScript.RegExp\" could not be created");
}

TEST(RegexObjectCreate, QuoteMarkersAreReplacedOnlyWhenAsked) {
  const Text marked = Gbk("a=#引号(.*?)#引号");
  RegexObject regex;
  EXPECT_TRUE(regex.Create(marked, "a=\"x\" a=\"y\"", std::nullopt, std::nullopt, std::nullopt, true));
  // Both markers have become plain quotes, so the pattern finds the two quoted values, and group 1
  // of the second match is y.
  EXPECT_EQ(regex.GetPattern(), "a=\"(.*?)\"");
  EXPECT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.SubMatchText(2, 1), "y");

  // An explicit false and an option left out must behave alike. The subject holds the marker
  // literally and also a value in real quotes: with the pattern untouched the first alone matches,
  // giving x, whereas a replaced pattern would give y.
  for (std::optional<bool> replace : {std::optional<bool>(false), std::optional<bool>()}) {
    EXPECT_TRUE(regex.Create(marked, Gbk("a=#引号x#引号 a=\"y\""), std::nullopt, std::nullopt, std::nullopt, replace));
    EXPECT_EQ(regex.GetPattern(), marked);
    ASSERT_EQ(regex.MatchCount(), 1);
    EXPECT_EQ(regex.SubMatchText(1, 1), "x");
  }
}

TEST(RegexObjectQueries, IndexesOutsideTheMatchesAndGroupsGiveEmptyText) {
  RegexObject regex;
  // There are two matches, "a" and "ab", and two groups, so index 3 is just past the end of both.
  // The second group is optional and is missing from the first match.
  ASSERT_TRUE(regex.Create("(a)(b)?", "a ab"));
  ASSERT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.SubMatchCount(), 2);
  // Indexes count from 1, so 0 is already outside. INT_MIN is here because subtracting one from it
  // before checking the range would overflow.
  for (std::int32_t index : {0, -1, 3, INT_MIN, INT_MAX}) {
    // Starts at a value no query should give, so the -1 expected below must have been written by
    // the call and is not a leftover.
    std::int32_t position = 99;
    EXPECT_EQ(regex.MatchText(index, &position), "") << index;
    EXPECT_EQ(position, -1) << index;
    EXPECT_EQ(regex.SubMatchText(index, 1), "") << index;
    EXPECT_EQ(regex.SubMatchText(1, index), "") << index;
  }
  EXPECT_EQ(regex.SubMatchText(2, 2), "b");
  EXPECT_EQ(regex.SubMatchText(1, 2), "");  // took no part
  // The pattern has two groups but nothing matches, and the count is 0: it tells of the groups in
  // the matches found, not of those in the pattern.
  EXPECT_TRUE(regex.Create("(a)(b)", "xyz"));
  EXPECT_EQ(regex.SubMatchCount(), 0);
}

TEST(RegexObjectQueries, TextsComeBackInCodePage936) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create(Gbk("中(文+)"), Gbk("说中文文，中文")));
  ASSERT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.MatchText(1), Gbk("中文文"));
  EXPECT_EQ(regex.SubMatchText(2, 1), Gbk("文"));
  // Pattern, subject and replacement all arrive in code page 936 and the result returns in it.
  // Text between the matches, such as the wide comma, is kept as it was.
  EXPECT_EQ(regex.ReplaceMatches(Gbk("[$1]")), Gbk("说[文文]，[文]"));
}

TEST(RegexObjectQueries, ReplaceWorksOnTheSubjectAndLeavesTheMatchesAlone) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("(b)", "abcb"));
  // $1 may be used more than once: each b becomes <bb>, while a and c stay.
  EXPECT_EQ(regex.ReplaceMatches("<$1$1>"), "a<bb>c<bb>");
  EXPECT_EQ(regex.MatchCount(), 2);
  // With FindAll off, the replacement too stops after the first match, so the last b remains. $$
  // stands for one dollar sign.
  ASSERT_TRUE(regex.Create("b", "abcb", std::nullopt, std::nullopt, /*FindAll=*/false));
  EXPECT_EQ(regex.ReplaceMatches("$$"), "a$cb");
  EXPECT_EQ(regex.FailureReason(), "");
  // A replaced text beyond the longest page fails before it is built.
  ASSERT_TRUE(regex.Create("", Text(1 << 16, 'a')));
  // An empty pattern matches before each of the 65,536 letters and once at the end. 65,537
  // insertions of 8,192 bytes are 536,879,104, about twice the limit. The answer is empty text, so
  // FailureReason is what tells this from a replacement that really came out empty.
  EXPECT_EQ(regex.ReplaceMatches(Text(1 << 13, 'b')), "");
  EXPECT_EQ(regex.FailureReason(), "the replaced text would be longer than 268435456 characters");
}

TEST(RegexObjectPosition, CountsBytesOfCodePage936) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("ab", Gbk("中文ab")));
  std::int32_t position = -7;
  EXPECT_EQ(regex.MatchText(1, &position), "ab");
  // Two characters of two bytes each come before the match; counted in UTF-16 units the position
  // would be 2.
  EXPECT_EQ(position, 4);
  // 0x80 is the euro sign in code page 936: one byte before the match.
  ASSERT_TRUE(regex.Create("x", Gbk("€x")));
  EXPECT_EQ(regex.MatchText(1, &position), "x");
  EXPECT_EQ(position, 1);
}

TEST(RegexObjectPosition, AGroupReportsTheFirstOccurrenceOfItsTextFromTheMatchStart) {
  RegexObject regex;
  std::int32_t position = -7;
  ASSERT_TRUE(regex.Create("a(a)", "aa"));
  EXPECT_EQ(regex.SubMatchText(1, 1, &position), "a");
  // The group really took the second a, at byte 1. The position comes from looking for the group's
  // text from the start of the match, and the first a is found there.
  EXPECT_EQ(position, 0);

  // In bytes the subject is 中 at 0, 文 at 2, y at 4, a space at 5, 文 at 6 and y at 8. The second
  // match therefore starts at 6 and its y lies at 8; the y at 4 belongs to the first match and
  // must not be found.
  ASSERT_TRUE(regex.Create(Gbk("文(x)?(y)"), Gbk("中文y 文y")));
  EXPECT_EQ(regex.SubMatchText(2, 2, &position), "y");
  EXPECT_EQ(position, 8);
  EXPECT_EQ(regex.SubMatchText(2, 1, &position), "");  // empty text: the match's start
  EXPECT_EQ(position, 6);
  // A group that exists but took no part has a position, the match's start; a group the pattern
  // does not have gets -1. The text is empty in both cases, so the position is what tells them
  // apart.
  EXPECT_EQ(regex.SubMatchText(1, 3, &position), "");  // no such group
  EXPECT_EQ(position, -1);

  // A group inside a look-ahead lies beyond its match.
  ASSERT_TRUE(regex.Create(Gbk("中(?=(文))"), Gbk("中中文")));
  // The match is the second 中, bytes 2 and 3, and the group's text begins at 4. A search that
  // stopped at the end of the match would miss it.
  EXPECT_EQ(regex.SubMatchText(1, 1, &position), Gbk("文"));
  EXPECT_EQ(position, 4);
}

TEST(RegexObjectPosition, GroupSearchStartsOnlyWhereACharacterBegins) {
  // 0xB0 0xA1 is "啊"; its second byte is "\xA1", and "\xA1\xA1" ("　") must not be found
  // straddling two characters.
  RegexObject regex;
  // The bytes are B0 A1 A1 A1. A plain byte search for A1 A1 would stop at offset 1, inside the
  // first character; going character by character gives 2.
  const Text subject = Gbk("啊　");
  ASSERT_TRUE(regex.Create(Gbk("啊(　)"), subject));
  std::int32_t position = -7;
  EXPECT_EQ(regex.SubMatchText(1, 1, &position), Gbk("　"));
  EXPECT_EQ(position, 2);
}

TEST(RegexObjectPosition, AMatchFarIntoALargePageIsPlacedByEveryByteBeforeIt) {
  // More characters before the match than are counted at once, one- and two-byte ones mixed.
  std::string page;
  // Each pair is three bytes but two UTF-16 units, so the x stands at byte 150,000 and at unit
  // 100,000; the two counts cannot be confused.
  for (int pair = 0; pair < 50'000; ++pair) page += "中a";
  RegexObject regex;
  ASSERT_TRUE(regex.Create("x", Gbk(page + "x")));
  std::int32_t position = -7;
  EXPECT_EQ(regex.MatchText(1, &position), "x");
  EXPECT_EQ(position, 150'000);
  // MatchStart gives the position MatchText reports, and -1 for a match that does not exist.
  EXPECT_EQ(regex.MatchStart(1), 150'000);
  EXPECT_EQ(regex.MatchStart(2), -1);
}

TEST(RegexObjectPosition, MatchesReadInAnyOrderGiveTheSameOffsets) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("x", Gbk("x中x文文x")));
  std::int32_t positions[3] = {};
  // The last match is read first, so the next call has to go back to the beginning. A byte count
  // carried on from the previous call without regard to order would give wrong offsets.
  for (std::int32_t i : {3, 1, 2}) regex.MatchText(i, &positions[i - 1]);
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(positions[1], 3);
  EXPECT_EQ(positions[2], 8);
}

TEST(RegexObjectCom, EachObjectBracketsItsLifeWithOneInitialisation) {
  // The depths below are exact numbers, so a level left over from earlier on this thread would
  // upset them all.
  ASSERT_EQ(standin::ComInitializationDepth(), 0);
  {
    RegexObject first;
    EXPECT_EQ(standin::ComInitializationDepth(), 1);
    {
      RegexObject second;
      EXPECT_EQ(standin::ComInitializationDepth(), 2);
    }
    EXPECT_EQ(standin::ComInitializationDepth(), 1);
    // Destroy ends the object's part early, and the destructor still runs at the end of the block.
    // COM pointers have to be released before the thread's initialisation is undone, hence the
    // check that the engine is gone.
    first.Destroy();
    EXPECT_EQ(standin::ComInitializationDepth(), 0);
    EXPECT_TRUE(first.Engine.IsEmpty());
  }
  EXPECT_EQ(standin::ComInitializationDepth(), 0);  // destroying again undid nothing more
}

TEST(RegexObjectCom, ACopySharesTheResultsAndKeepsInitialisationBalanced) {
  {
    RegexObject source;
    ASSERT_TRUE(source.Create("(b)", "abcb"));
    {
      // The copy takes an initialisation of its own, making the depth 2, but points to the same
      // engine and matches. Its end must give back one level and leave the source's results
      // usable.
      RegexObject copy = source.Copy();
      EXPECT_EQ(standin::ComInitializationDepth(), 2);
      EXPECT_EQ(copy.Engine.get(), source.Engine.get());
      EXPECT_EQ(copy.Matches.get(), source.Matches.get());
      EXPECT_EQ(copy.MatchCount(), 2);
      std::int32_t position = 0;
      EXPECT_EQ(copy.MatchText(2, &position), "b");
      EXPECT_EQ(position, 3);
    }
    EXPECT_EQ(standin::ComInitializationDepth(), 1);
    EXPECT_EQ(source.MatchCount(), 2);
  }
  EXPECT_EQ(standin::ComInitializationDepth(), 0);
}

TEST(RegexObjectThreads, ObjectsOnSeveralThreadsAtOnceEachGetTheirMatches) {
  // Thread pages fetched side by side: each thread has its own object, and the code page
  // tables, the engines and their fallback are shared underneath.
  Text page;
  // Posts are numbered from 0, so the 200th match, read below with a 1-based index, is 中文199.
  for (int post = 0; post < 200; ++post) page += Gbk("<p>中文" + std::to_string(post) + "</p>\n");
  for (int element = 0; element < 3000; ++element) page += Gbk("<p>栏目 - 1 <i>");  // trips the budget
  const Text pattern = Gbk("<p>(.*?)</p>");
  std::vector<std::thread> threads;
  // -1 marks a thread whose Create failed, which a count of 0 would hide. Both vectors have their
  // full size before a thread starts, so no element moves while the threads write.
  std::vector<std::int32_t> counts(4, -1);
  std::vector<Text> lasts(4);
  for (std::size_t thread = 0; thread < counts.size(); ++thread) {
    // The number is captured by value because the loop changes it while threads run. Each thread
    // writes to its own elements alone, so no lock is needed, and the results are read after every
    // join.
    threads.emplace_back([&, thread] {
      RegexObject regex;
      if (regex.Create(pattern, page)) counts[thread] = regex.MatchCount();
      lasts[thread] = regex.SubMatchText(200, 1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t thread = 0; thread < counts.size(); ++thread) {
    EXPECT_EQ(counts[thread], 200);
    EXPECT_EQ(lasts[thread], Gbk("中文199"));
  }
}

// velthorn-cli's threads join the multi-threaded apartment first: an object then runs there,
// and its own initialisation (for a single-threaded one) fails and changes nothing, so that no
// such apartment is ever made. A thread already in one keeps it.
TEST(RegexObjectCom, InTheMultiThreadedApartmentAnObjectRunsAndMakesNoApartmentOfItsOwn) {
  ASSERT_EQ(standin::ComInitializationDepth(), 0);
  {
    const com::MultiThreadedApartment apartment;
    EXPECT_EQ(apartment.Initialization(), S_OK);
    EXPECT_TRUE(standin::InMultiThreadedApartment());
    {
      RegexObject regex;
      EXPECT_TRUE(regex.Create("a", "aaa"));
      EXPECT_EQ(regex.MatchCount(), 3);
      // This one level belongs to the apartment; the object's refused initialisation added none.
      EXPECT_EQ(standin::ComInitializationDepth(), 1);
    }
    EXPECT_TRUE(standin::InMultiThreadedApartment());
    // CoInitialize asks for a single-threaded apartment and is refused, so there is nothing to
    // undo. The next call asks for the mode already in force: S_FALSE is a success that adds a
    // level, which the CoUninitialize after it takes back.
    EXPECT_EQ(standin::CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    EXPECT_EQ(standin::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    standin::CoUninitialize();
  }
  EXPECT_EQ(standin::ComInitializationDepth(), 0);
  EXPECT_FALSE(standin::InMultiThreadedApartment());
  // Now the other way round: the thread is single-threaded first, the multi-threaded request is
  // refused, and the end of that guard must leave this level in place.
  EXPECT_EQ(standin::CoInitialize(nullptr), S_OK);
  {
    const com::MultiThreadedApartment apartment;
    EXPECT_EQ(apartment.Initialization(), RPC_E_CHANGED_MODE);
    EXPECT_FALSE(standin::InMultiThreadedApartment());
  }
  EXPECT_EQ(standin::ComInitializationDepth(), 1);
  standin::CoUninitialize();
}

TEST(RegexObjectCom, AFailedInitialisationIsNotUndone) {
  standin::CoInitialize(nullptr);  // the thread's own initialisation, in another mode
  {
    // Declared before the object and so destroyed after it: the conflict lasts through the
    // object's whole life. If the object undid an initialisation it never got, the thread's own
    // level would drop to 0.
    standin::ScopedApartmentModeConflict conflict;
    RegexObject regex;
    EXPECT_EQ(standin::ComInitializationDepth(), 1);
  }
  EXPECT_EQ(standin::ComInitializationDepth(), 1);
  // Gives back the thread's own level, as other tests here insist on starting from 0.
  standin::CoUninitialize();
}

}  // namespace
}  // namespace velthorn
