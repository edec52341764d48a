// The matching engine: the linear engine against PCRE2 alone (the same matches, groups and
// empty groups for every pattern it runs, over edge cases of the dialect and over pages that
// make a backtracking search try every split of a long line), and the time limit of a run
// that only PCRE2 can make. The dialect itself is tabled in the RegExp class's test.
#include "engine/regexp_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

constexpr MatchOptions kGlobal{.Global = true};
constexpr MatchOptions kIgnoreCaseGlobal{.IgnoreCase = true, .Global = true};
constexpr MatchOptions kMultilineGlobal{.Multiline = true, .Global = true};
constexpr MatchOptions kMultilineIgnoreCaseGlobal{.IgnoreCase = true, .Multiline = true, .Global = true};

TEST(FindMatches, StopsARunOfSlowTriesAtItsTimeLimitOnlyWhereTheLinearEngineCannotRun) {
  // Every starting position stays within the step limit, but together they would take seconds.
  std::u16string subject;
  for (int block = 0; block < 80; ++block) subject += std::u16string(24, u'a') + u"z";
  subject += u"b";
  const auto shared = std::make_shared<const UnitString>(subject);
  const auto run = [&](std::u16string_view pattern, MatchOptions options) {
    std::u16string failure;
    auto results = FindMatches(pattern, options, shared, failure, std::chrono::milliseconds(50));
    return std::make_pair(results, failure);
  };
  EXPECT_EQ(run(u"(a+)+\\1b", {}).first, nullptr);
  EXPECT_EQ(run(u"(a+)+\\1b|z", {.Global = true}).second, u"time limit exceeded: the searches took more than 50 ms");
  EXPECT_EQ(run(u"z", {.Global = true}).first->MatchCount(), 80u);
  // The linear engine takes over such searches: the time limit no longer decides.
  EXPECT_EQ(run(u"(a+)+b", {}).first->MatchCount(), 0u);
  const auto found = run(u"(a+)+b|z", {.Global = true}).first;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->MatchCount(), 80u);
  EXPECT_GT(found->LinearSearches, 0u);
}

// Nested repetitions of a part that can match the empty text make PCRE2 try every split of
// each run of letters; the linear engine answers instead, whatever the subject's length.
TEST(FindMatches, APatternWithoutBackReferencesOrLookAheadNeverFailsByTheStepBudget) {
  std::u16string subject;
  for (int block = 0; block < 10000; ++block) subject += std::u16string(30, u'a') + u"!";
  const auto shared = std::make_shared<const UnitString>(subject);
  struct Case {
    std::u16string_view Pattern;
    std::size_t Matches;
  };
  const Case cases[] = {{u"(a*)*b", 0}, {u"(?:a*)*b", 0}, {u"(a*)+b", 0}, {u"x|(a*)*b", 0}, {u"(a*)*$", 1}};
  for (const Case& c : cases) {
    std::u16string failure;
    const auto found = FindMatches(c.Pattern, kGlobal, shared, failure);
    ASSERT_NE(found, nullptr) << std::string(failure.begin(), failure.end());
    EXPECT_EQ(found->MatchCount(), c.Matches);
    EXPECT_GT(found->LinearSearches, 0u);
  }
  std::u16string failure;
  const auto atTheEnd = FindMatches(u"(a*)*$", kGlobal, shared, failure);
  ASSERT_NE(atTheEnd, nullptr);
  EXPECT_EQ(atTheEnd->Start(0, 0), subject.size());
  EXPECT_EQ(atTheEnd->End(0, 0), subject.size());
}

// Where PCRE2 cannot take the match that the linear engine found within its own limits, the
// linear engine's match stands: it starts where PCRE2's would, its groups are the linear
// engine's. Without time left in the run, PCRE2 gets only the budget of the match's length.
TEST(FindMatches, AMatchPcre2CannotTakeWithinItsLimitsIsTheLinearEngines) {
  const auto subject = std::make_shared<const UnitString>(std::u16string(30, u'a') + u"c");
  std::u16string failure;
  MatchOptions pcre2Alone;
  pcre2Alone.Search.Engine = MatchEngine::kBacktrackingOnly;
  EXPECT_EQ(FindMatches(u"(a*)*b|(a*)*c", pcre2Alone, subject, failure), nullptr) << "PCRE2 alone gives up";
  const auto found = FindMatches(u"(a*)*b|(a*)*c", {}, subject, failure, std::chrono::milliseconds(0));
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->MatchCount(), 1u);
  EXPECT_EQ(found->Start(0, 0), 0u);
  EXPECT_EQ(found->End(0, 0), 31u);
  EXPECT_FALSE(found->Participated(0, 1));
  EXPECT_EQ(found->Start(0, 2), 0u);
  EXPECT_EQ(found->End(0, 2), 30u);
}

struct EngineRun {
  std::u16string Described;
  std::size_t LinearSearches = 0;
};

// Every match as "start-end" and its groups likewise ("-" for a group that took no part).
EngineRun RunWith(MatchEngine engine, std::u16string_view pattern, MatchOptions flags, const std::u16string& subject) {
  flags.Search.Engine = engine;
  std::u16string failure;
  auto results = FindMatches(pattern, flags, std::make_shared<const UnitString>(subject), failure);
  if (!results) return {u"FAILED " + failure, 0};
  EngineRun run{u"", results->LinearSearches};
  const auto number = [&](std::size_t value) {
    for (char c : std::to_string(value)) run.Described += static_cast<char16_t>(c);
  };
  for (std::size_t match = 0; match < results->MatchCount(); ++match) {
    for (int group = 0; group <= results->GroupCount(); ++group) {
      run.Described += group == 0 ? u"; " : u" ";
      if (!results->Participated(match, group)) {
        run.Described += u'-';
        continue;
      }
      number(results->Start(match, group));
      run.Described += u'-';
      number(results->End(match, group));
    }
  }
  return run;
}

struct EngineCase {
  const char* Topic;
  std::u16string_view Pattern;
  MatchOptions Flags;
  std::u16string_view Subject;
  bool Linear;  // whether the linear engine runs the pattern
};

void PrintTo(const EngineCase& c, std::ostream* out) { *out << c.Topic; }

class RegExpEngines : public ::testing::TestWithParam<EngineCase> {};

TEST_P(RegExpEngines, TheLinearEngineGivesWhatBacktrackingGives) {
  const EngineCase& c = GetParam();
  const std::u16string subject(c.Subject);
  const EngineRun backtracking = RunWith(MatchEngine::kBacktrackingOnly, c.Pattern, c.Flags, subject);
  const EngineRun linear = RunWith(MatchEngine::kLinear, c.Pattern, c.Flags, subject);
  const EngineRun product = RunWith(MatchEngine::kBacktrackingWithFallback, c.Pattern, c.Flags, subject);
  EXPECT_EQ(backtracking.LinearSearches, 0u);
  EXPECT_EQ(linear.Described, backtracking.Described) << c.Topic;
  EXPECT_EQ(product.Described, backtracking.Described) << c.Topic;
  EXPECT_EQ(linear.LinearSearches > 0, c.Linear) << c.Topic;
}


const EngineCase kEngineCases[] = {
    // Leftmost-first choices and groups.
    {"alternatives in order", u"(a|ab)(c|bcd)(d*)", kGlobal, u"abcd abcbcd", true},
    {"lazy and greedy", u"(a+?)(b*?)(c?)(b*)", kGlobal, u"aabbc abb", true},
    {"lazy scan to the first separator", u"<(.*?)>(.*?)</(.*?)>", kGlobal, u"<a>x</a><b>y</b>", true},
    {"a group keeps its last iteration", u"((a)|b)+", kGlobal, u"ab ba", true},
    {"a group that took part earlier keeps its text", u"(?:(a)|(b))+", kGlobal, u"ab", true},
    {"alternative groups", u"(a)|(b)", kGlobal, u"ab", true},
    {"optional group", u"(x)?y", kGlobal, u"y xy", true},
    {"optional group that matches empty", u"(a*)?b", kGlobal, u"b ab", true},
    {"lazy optional group that matches empty", u"(a|)??c", kGlobal, u"c ac", true},
    {"counted repetition", u"(ab){2,3}?(c)", kGlobal, u"ababc abababc", true},
    {"alternation with an empty side", u"x(a|)y", kGlobal, u"xy xay", true},
    // Empty matches: the next search starts one character on, never inside a character.
    {"empty matches", u"x*", kGlobal, u"中x😀xx", true},
    {"not a boundary", u"\\B", kGlobal, u"a中b 😀", true},
    {"boundaries", u"\\b", kGlobal, u"ab 中 cd", true},
    {"empty pattern", u"", kGlobal, u"a中😀b", true},
    {"lazy empty", u"a??", kGlobal, u"aa", true},
    {"empty subject", u"x*", kGlobal, u"", true},
    // Characters beyond the plane and odd characters.
    {"astral characters", u".(.)[^a]", kGlobal, u"😀a😀b", true},
    {"zero characters", u"\\0(.)", kGlobal, std::u16string_view(u"a\0b\0", 4), true},
    {"escapes", u"\\x41\\u4e2d\\t", kGlobal, u"A中\t", true},
    // Letter case: literals fold, class escapes never do (the long s, U+017F, folds to "s"
    // and the Kelvin sign, U+212A, to "k"; \w holds neither).
    {"word class ignores no case", u"\\w+", kIgnoreCaseGlobal, u"ſKk_s", true},
    {"word class in a class", u"[\\w]+", kIgnoreCaseGlobal, u"ſKk_s", true},
    {"not a non-word character", u"[^\\W]+", kIgnoreCaseGlobal, u"ſKk_s", true},
    {"non-word class", u"\\W", kIgnoreCaseGlobal, u"ſK-", true},
    {"range folds", u"[a-z]+", kIgnoreCaseGlobal, u"ſKxY1", true},
    {"negated range folds", u"[^a-z]", kIgnoreCaseGlobal, u"ſKx1", true},
    {"negated word class and a letter", u"[^\\wx]", kIgnoreCaseGlobal, u"ſKX-", true},
    {"negated word class and s", u"[^\\ws]", kIgnoreCaseGlobal, u"ſKS-", true},
    {"negated word class and accented letter", u"[^\\wé]", kIgnoreCaseGlobal, u"ſKÉé-", true},
    {"negated non-word class and k", u"[^\\Wk]", kIgnoreCaseGlobal, u"kKK1", true},
    {"negated space class and a letter", u"[^\\sk]", kIgnoreCaseGlobal, u"K k K\tx", true},
    {"negated digit class and s", u"[^\\ds]", kIgnoreCaseGlobal, u"ſS1x", true},
    {"accented letters fold", u"é+", kIgnoreCaseGlobal, u"ÉéE", true},
    // Line anchors under Multiline, at every line terminator.
    {"line starts", u"^a", kMultilineGlobal, u"a\na\ra\u2028a\u2029a\r\na", true},
    {"line ends", u"a$", kMultilineGlobal, u"a\na\ra\u2028a\u2029a\r\na", true},
    {"empty lines", u"^$", kMultilineGlobal, u"\r\n\r\n\n", true},
    {"whole lines", u"^.*$", kMultilineGlobal, u"x\r\ny\n\u2028z", true},
    {"spaces across lines", u"^\\s*(\\S+)\\s*$", kMultilineGlobal, u" a \r\n b\n\r", true},
    {"terminators matched", u"\\r\\n^x|[\\n]$", kMultilineGlobal, u"a\r\nx\n\n", true},
    {"negated class and line ends", u"[^a]$", kMultilineGlobal, u"b\r\nc\u2029d", true},
    {"any character and lines", u"^[^]", kMultilineGlobal, u"\r\r\n\u2028", true},
    {"line starts between characters", u"^", kMultilineGlobal, u"中\r\n文\u2028", true},
    {"line anchors with letter case", u"^K[^k]$", kMultilineIgnoreCaseGlobal, u"kK\rKſ\n", true},
    {"word boundaries and lines", u"\\b\\w+$", kMultilineGlobal, u"ab cd\r\nef", true},
    {"text anchors without multiline", u"^a|b$", kGlobal, u"a\nab\nb", true},
    // A repeated part that can match the empty text: the linear engine finds the match, whose
    // groups PCRE2 then takes there, since the engines set an empty repetition's groups apart.
    {"empty iteration with a group", u"(a*)*", kGlobal, u"aab", true},
    {"empty alternative repeated", u"(|a)+", kGlobal, u"aa", true},
    {"empty alternative last, repeated", u"(a|)+b", kGlobal, u"aab b", true},
    {"repeated group that matches empty", u"(a+|b*)*c", kGlobal, u"abc", true},
    {"counted repetition that matches empty", u"(a{0,2})+", kGlobal, u"aaa", true},
    {"repeated empty group without capture", u"(?:a*)*b", kGlobal, u"aab", true},
    {"nested empty repetitions", u"((a*)*b*)*c", kGlobal, u"aabac c", true},
    {"lazy repetition of an empty part", u"(a*?)+?b", kGlobal, u"aab", true},
    {"empty repetition before a line end", u"(a*)*$", kMultilineGlobal, u"aa\r\na!", true},
    // Patterns the linear engine does not run: PCRE2 alone answers.
    {"back reference", u"(a+)\\1", kGlobal, u"aaaa", false},
    {"look-ahead", u"a(?=b)", kGlobal, u"ab ac", false},
    {"repetition beyond the linear engine", u"a{1001}", kGlobal, u"aaa", false},
    {"nested repetitions beyond the linear engine", u"(a{100}){100}", kGlobal, u"aaa", false},
    // A search trips the budget, and only then does RE2 refuse the pattern: PCRE2 goes on alone.
    {"a trip where the linear engine refuses the pattern", u"(a+)+b|c{1001}", kGlobal, u"aaaaaaaaaaaaaaaaaaaaaac", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, RegExpEngines, ::testing::ValuesIn(kEngineCases));

// The post pattern of the thread pages, with its quote markers replaced.
constexpr std::u16string_view kPostPattern =
    u"<div id=\".*?\" class=\".*?\">(.*?)&nbsp;&nbsp;(.*?) - (.*?)&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; "
    u"自动取数时间:(.*?)</div>";

std::u16string Post(int number) {
  const std::string digits = std::to_string(number);
  const std::u16string n(digits.begin(), digits.end());
  return u"<div id=\"p" + n + u"\" class=\"pi\">经" + n + u"&nbsp;&nbsp;名 - 门&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:" + n +
         u"</div>";
}

std::u16string Repeated(std::u16string_view element, int count) {
  std::u16string line;
  for (int i = 0; i < count; ++i) line += element;
  return line;
}

TEST(RegExpEngines, PagesThatMakeBacktrackingTryEverySplitGiveEveryPost) {
  constexpr std::u16string_view kOrdinary = u"<div id=\"x1\" class=\"nav\"><span>栏目 1</span></div>";
  constexpr std::u16string_view kPostLike = u"<div id=\"x1\" class=\"nav\">栏目&nbsp;&nbsp;1 - b</div>";
  std::u16string posts;
  for (int number = 1; number <= 20; ++number) posts += Post(number) + u"\n";
  // Small enough that PCRE2 alone ends within its limits, long enough to trip the budget.
  const std::u16string pages[] = {
      posts + Repeated(kOrdinary, 30) + u"\n",
      Repeated(kPostLike, 20) + u"\n" + posts + Repeated(kPostLike, 20) + u"\n",
      // A minified page: posts and markup on one line.
      Repeated(Repeated(kOrdinary, 12) + Post(1) + Post(2), 5) + Repeated(kPostLike, 20),
  };
  for (const std::u16string& page : pages) {
    const EngineRun backtracking = RunWith(MatchEngine::kBacktrackingOnly, kPostPattern, kIgnoreCaseGlobal, page);
    const EngineRun linear = RunWith(MatchEngine::kLinear, kPostPattern, kIgnoreCaseGlobal, page);
    const EngineRun product = RunWith(MatchEngine::kBacktrackingWithFallback, kPostPattern, kIgnoreCaseGlobal, page);
    ASSERT_EQ(backtracking.Described.rfind(u"FAILED", 0), std::u16string::npos)
        << std::string(backtracking.Described.begin(), backtracking.Described.end());
    EXPECT_EQ(linear.Described, backtracking.Described);
    EXPECT_EQ(product.Described, backtracking.Described);
    EXPECT_GT(linear.LinearSearches, 0u);
  }
  // The last two trip the budget: the product hands those searches to the linear engine.
  EXPECT_GT(RunWith(MatchEngine::kBacktrackingWithFallback, kPostPattern, kIgnoreCaseGlobal, pages[1]).LinearSearches, 0u);
  EXPECT_GT(RunWith(MatchEngine::kBacktrackingWithFallback, kPostPattern, kIgnoreCaseGlobal, pages[2]).LinearSearches, 0u);
}

// Takes each match's offsets as the run hands them over, up to a number of them.
class RecordedMatches final : public MatchSink {
 public:
  explicit RecordedMatches(std::size_t stopAfter = SIZE_MAX) : stopAfter_(stopAfter) {}
  void Begin(int groupCount) override { GroupCount = groupCount; }
  bool Take(const std::size_t* offsets) override {
    Offsets.emplace_back(offsets, offsets + 2 * (GroupCount + 1));
    return Offsets.size() < stopAfter_;
  }
  int GroupCount = -1;
  std::vector<std::vector<std::size_t>> Offsets;

 private:
  std::size_t stopAfter_;
};

TEST(StreamMatches, HandsOverTheMatchesFindMatchesKeepsOneAtATimeAndStopsWhenTold) {
  const std::u16string subject = u"ab a\nxab b ab";
  const auto shared = std::make_shared<const UnitString>(subject);
  for (const std::u16string_view pattern : {u"(a)(b)?", u"x*", u"^a", u"(?=(b))"}) {
    SCOPED_TRACE(std::string(pattern.begin(), pattern.end()));
    std::u16string failure;
    const auto kept = FindMatches(pattern, kMultilineGlobal, shared, failure);
    ASSERT_TRUE(kept);
    RecordedMatches streamed;
    ASSERT_TRUE(StreamMatches(pattern, kMultilineGlobal, *shared, streamed, failure));
    EXPECT_EQ(streamed.GroupCount, kept->GroupCount());
    ASSERT_EQ(streamed.Offsets.size(), kept->MatchCount());
    for (std::size_t match = 0; match < kept->MatchCount(); ++match) {
      for (int group = 0; group <= kept->GroupCount(); ++group) {
        EXPECT_EQ(streamed.Offsets[match][2 * group], kept->Start(match, group));
        EXPECT_EQ(streamed.Offsets[match][2 * group + 1], kept->End(match, group));
      }
    }
  }
  RecordedMatches firstTwo(2);
  std::u16string failure;
  EXPECT_TRUE(StreamMatches(u"a", kGlobal, *shared, firstTwo, failure));
  EXPECT_EQ(firstTwo.Offsets.size(), 2u);
  RecordedMatches broken;
  EXPECT_FALSE(StreamMatches(u"(a", kGlobal, *shared, broken, failure));
  EXPECT_EQ(failure, u"syntax error at offset 2: missing )");
  EXPECT_TRUE(broken.Offsets.empty());
}

// A run made ready once searches texts of its own: where the pattern keeps every match within
// a line, the lines searched in parts (each part ending after a line terminator) give the
// matches of the whole, and whether a search can still fail the run is known before any text.
TEST(PreparedRun, SearchesTheLinesInPartsAsTheWholeAndKnowsWhetherASearchMayFail) {
  const std::u16string subject = u"ab a\nxab b ab\r\n\u2028aXb\rb";
  const auto shared = std::make_shared<const UnitString>(subject);
  for (const std::u16string_view pattern : {u"(a)(b)?", u"a.*?b", u"(?:x|b)+"}) {
    SCOPED_TRACE(std::string(pattern.begin(), pattern.end()));
    std::u16string failure;
    const std::unique_ptr<const PreparedRun> run = PreparedRun::Prepare(pattern, kIgnoreCaseGlobal, failure);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->SearchesLinesApart());
    const auto whole = FindMatches(pattern, kIgnoreCaseGlobal, shared, failure);
    ASSERT_NE(whole, nullptr);
    std::vector<std::vector<std::size_t>> parts;
    for (std::size_t start = 0; start < subject.size();) {
      const std::size_t end = std::min(subject.find_first_of(u"\n\r\u2028\u2029", start), subject.size() - 1) + 1;
      RecordedMatches part;
      ASSERT_TRUE(run->Stream(std::u16string_view(subject).substr(start, end - start), true, part, failure));
      EXPECT_EQ(part.GroupCount, whole->GroupCount());
      for (std::vector<std::size_t>& offsets : part.Offsets) {
        for (std::size_t& offset : offsets) offset += offset == MatchResults::kUnset ? 0 : start;
        parts.push_back(offsets);
      }
      start = end;
    }
    ASSERT_EQ(parts.size(), whole->MatchCount());
    for (std::size_t match = 0; match < parts.size(); ++match) {
      for (int group = 0; group <= whole->GroupCount(); ++group) {
        EXPECT_EQ(parts[match][2 * group], whole->Start(match, group));
        EXPECT_EQ(parts[match][2 * group + 1], whole->End(match, group));
      }
    }
  }
  struct Case {
    std::u16string_view Pattern;
    MatchOptions Options;
    bool LinesApart;
    bool MayFail;
  };
  constexpr MatchOptions kBacktrackingGlobal{.Global = true, .Search = {.Engine = MatchEngine::kBacktrackingOnly}};
  const Case cases[] = {
      {u"a|b", kGlobal, true, false},
      {u"a|b", {}, false, false},  // one match: nothing to split
      {u"a|b", kBacktrackingGlobal, true, true},
      {u"a|b", {.Global = true, .Search = {.Engine = MatchEngine::kLinear}}, true, false},
      {u"^a", kGlobal, false, false},
      {u"a\\sb", kGlobal, false, false},
      {u"(a)\\1", kGlobal, false, true},  // a back reference: PCRE2's alone, within its limits
      {u"a(?=b)", kGlobal, true, true},
      {u"a{1001}", kGlobal, true, true},  // beyond RE2's repetition count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Pattern.begin(), c.Pattern.end()));
    std::u16string failure;
    const std::unique_ptr<const PreparedRun> run = PreparedRun::Prepare(c.Pattern, c.Options, failure);
    ASSERT_NE(run, nullptr) << std::string(failure.begin(), failure.end());
    EXPECT_EQ(run->SearchesLinesApart(), c.LinesApart);
    EXPECT_EQ(run->MayFailWhileSearching(), c.MayFail);
  }
  std::u16string failure;
  EXPECT_EQ(PreparedRun::Prepare(u"(a", kGlobal, failure), nullptr);
  EXPECT_EQ(failure, u"syntax error at offset 2: missing )");
}

}  // namespace
}  // namespace engine
