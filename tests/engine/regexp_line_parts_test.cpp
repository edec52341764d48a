// The line-parallel search: which patterns the translation calls line-local, where a subject
// is split, and that a run in parts gives exactly the serial run's matches, positions and
// groups (or its failure) on subjects whose lines straddle the parts' edges; and the compiled
// code that every thread of a run, and every run, shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/regexp_compiled_code.h"
#include "engine/regexp_line_parts.h"
#include "engine/regexp_matcher.h"
#include "engine/regexp_pattern.h"
#include "engine/search_threads.h"
#include "engine/worker_pool.h"
#include "support/regexp_engine_of_the_run.h"

namespace engine {
namespace {

using velthorn::testing::SearchOfTheRun;

// Subjects of the tests are split from this many units on, the product's far larger ones
// from kLinePartsFromUnits.
constexpr std::size_t kSmallParts = 512;

// The post pattern of the window, as the engine gets it.
constexpr std::u16string_view kPostPattern =
    u"<div id=\".*?\" class=\".*?\">(.*?)&nbsp;&nbsp;(.*?) - (.*?)&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; "
    u"\u81EA\u52A8\u53D6\u6570\u65F6\u95F4:(.*?)</div>";

bool LineLocal(std::u16string_view pattern, bool multiline = false, bool ignoreCase = false) {
  PatternError error;
  const auto translated = TranslatePattern(pattern, multiline, ignoreCase, error);
  EXPECT_TRUE(translated.has_value()) << std::string(pattern.begin(), pattern.end());
  return translated && translated->LineLocal;
}

TEST(LineLocalPatterns, OnlyPatternsWhoseMatchesStayWithinALineAndAreNeverEmpty) {
  struct Case {
    std::u16string_view Pattern;
    bool Local;
  };
  const Case cases[] = {
      {kPostPattern, true},
      {u"abc", true},
      {u"a.b", true},
      {u"\\w+\\d?[a-z_]", true},
      {u"(a|b)+c", true},
      {u"[^a\\n\\r\\u2028\\u2029]+", true},  // negated, but without every terminator
      {u"\\bword\\b|\\Bx", true},            // the edge of a part is a line's edge
      {u"a(?=b)", true},
      {u"a(?!b)", true},
      {u"x[]", true},  // matches nothing at all
      {u"[^a]", false},
      {u"[^\\n]", false},  // \r is still in it
      {u"\\s", false},
      {u"\\S", false},
      {u"\\W", false},
      {u"\\D", false},
      {u"[\\s]", false},
      {u"[^\\w]", false},
      {u"[^]", false},
      {u"a\\nb", false},
      {u"a\\rb", false},
      {u"a\\x0Ab", false},
      {u"a\\u2028", false},
      {u"a\\u2029", false},
      {u"\\015", false},  // octal: a carriage return
      {u"\\cJ", false},   // control-J: a line feed
      {u"[\\x09-\\x0D]", false},
      {u"[\\u2000-\\u3000]", false},
      {u"a\u2028", false},  // the terminator itself, written into the pattern
      {u"a(?=\\n)", false},
      {u"a(?![^b])", false},
      {u"(a)\\1", false},  // a back reference
      {u"^a", false},
      {u"a$", false},
      {u"a*", false},  // empty matches
      {u"x?", false},
      {u"a|", false},
      {u"(?=a)", false},
      {u"\\b", false},
  };
  for (const Case& c : cases) {
    const std::string described(c.Pattern.begin(), c.Pattern.end());
    EXPECT_EQ(LineLocal(c.Pattern), c.Local) << described;
    EXPECT_EQ(LineLocal(c.Pattern, /*multiline=*/true, /*ignoreCase=*/true), c.Local) << described;
  }
}

TEST(LineParts, SplitsJustAfterLineTerminatorsAndNeverInsideALine) {
  std::u16string subject;
  const std::u16string_view ends[] = {u"\n", u"\r\n", u"\r", u"\u2028", u"\u2029"};
  // Lines of units next to the terminators' own, which end no line.
  const char16_t near[] = {u'x', 0x0B, 0x0C, 0x0E, 0x0A0A, 0x0D0D, 0x2027, 0x202A, 0x2228, 0x3029};
  for (int line = 0; line < 200; ++line) {
    subject += std::u16string(static_cast<std::size_t>(line % 37), near[line % 10]) + std::u16string(ends[line % 5]);
  }
  subject += u"last line without an end";
  const std::vector<std::size_t> starts = LineParts(subject, 4, 64);
  EXPECT_GT(starts.size(), 4u);
  EXPECT_LE(starts.size(), 4u * 4 + 1);
  EXPECT_EQ(starts.front(), 0u);
  EXPECT_EQ(starts.back(), subject.size());
  EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
  for (std::size_t part = 1; part + 1 < starts.size(); ++part) {
    const char16_t before = subject[starts[part] - 1];
    EXPECT_TRUE(before == u'\n' || before == u'\r' || before == 0x2028 || before == 0x2029) << starts[part];
  }
  // One thread, a small subject, or one long line: one part.
  EXPECT_EQ(LineParts(subject, 1, 64), (std::vector<std::size_t>{0, subject.size()}));
  EXPECT_EQ(LineParts(subject.substr(0, 63), 4, 64), (std::vector<std::size_t>{0, 63}));
  const std::u16string oneLine(5000, u'x');
  EXPECT_EQ(LineParts(oneLine, 4, 64), (std::vector<std::size_t>{0, oneLine.size()}));
  // The product's size splits none of these.
  EXPECT_EQ(LineParts(subject, 4), (std::vector<std::size_t>{0, subject.size()}));
}

// Every match and group as offsets, or the failure, of a run with the engine of the test run
// whose subject is split from kSmallParts units on.
std::string Described(std::u16string_view pattern, MatchOptions options, const std::u16string& subject,
                      unsigned threads, bool knownValid = true) {
  SetSearchThreads(threads);
  auto shared = std::make_shared<UnitString>(subject);
  if (knownValid) shared->MarkValidUtf16();
  std::u16string failure;
  options.Search = SearchOfTheRun(kSmallParts);
  const auto results = FindMatches(pattern, options, shared, failure, std::chrono::milliseconds(50));
  SetSearchThreads(0);
  if (!results) return "FAILED " + std::string(failure.begin(), failure.end());
  std::string described = std::to_string(results->MatchCount()) + " matches:";
  for (std::size_t match = 0; match < results->MatchCount(); ++match) {
    for (int group = 0; group <= results->GroupCount(); ++group) {
      if (!results->Participated(match, group)) {
        described += " unset";
        continue;
      }
      described += ' ';
      described += std::to_string(results->Start(match, group));
      described += '-';
      described += std::to_string(results->End(match, group));
    }
    described += ";";
  }
  return described;
}

// Lines of posts, of near misses and of markup between them, ended by every kind of line
// terminator, with two-byte characters and characters beyond the plane: many lines to a
// part, so that matches lie at the first and last places of parts.
std::u16string Page() {
  const std::u16string_view ends[] = {u"\n", u"\r\n", u"\r", u"\u2028", u"\u2029"};
  const std::u16string post =
      u"<div id=\"p\" class=\"c\">\u5C11\u9633&nbsp;&nbsp;name - \U0001F600&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; "
      u"\u81EA\u52A8\u53D6\u6570\u65F6\u95F4:2024</div>";
  std::u16string page;
  for (int line = 0; line < 300; ++line) {
    switch (line % 4) {
      case 0: page += post; break;
      case 1: page += u"ab word axb ac " + post + u"<DIV ID=\"q\" CLASS=\"d\">x&nbsp;&nbsp;y - z"; break;
      case 2: page += u"</div>&nbsp;&nbsp; a - b word"; break;
      default: page += post + post; break;
    }
    page += ends[line % 5];
  }
  return page;
}

TEST(LineParallelSearch, GivesTheSerialRunsMatchesPositionsAndGroups) {
  const std::u16string page = Page();
  ASSERT_GT(LineParts(page, 8, kSmallParts).size(), 8u);
  struct Case {
    std::u16string_view Pattern;
    MatchOptions Options;
  };
  const Case cases[] = {
      {kPostPattern, {.IgnoreCase = true, .Global = true}},
      {kPostPattern, {.Global = true}},
      {u"\\bword\\b|a(x)?b", {.Global = true}},
      {u"<div[^\\n\\r\\u2028\\u2029>]*>", {.IgnoreCase = true, .Global = true}},
      {u"(\\w+)(?=&nbsp;)", {.Multiline = true, .Global = true}},
      {u"\\uD83D\\uDE00|\u9633", {.Global = true}},
  };
  for (const Case& c : cases) {
    const std::string serial = Described(c.Pattern, c.Options, page, 1);
    EXPECT_NE(serial.rfind("0 matches", 0), 0u) << std::string(c.Pattern.begin(), c.Pattern.end());
    for (unsigned threads : {2u, 3u, 8u}) {
      EXPECT_EQ(Described(c.Pattern, c.Options, page, threads), serial)
          << std::string(c.Pattern.begin(), c.Pattern.end()) << " on " << threads << " threads";
    }
  }
}

TEST(LineParallelSearch, APartThatFailsFailsTheRunAsTheSerialRunFails) {
  // A lone surrogate late in a subject that is not known to be valid.
  std::u16string page = Page();
  page[page.size() - 40] = 0xD800;
  const std::string serial = Described(kPostPattern, {.Global = true}, page, 1, /*knownValid=*/false);
  EXPECT_EQ(serial, "FAILED the subject is not valid UTF-16");
  EXPECT_EQ(Described(kPostPattern, {.Global = true}, page, 8, /*knownValid=*/false), serial);
  // Slow tries on every line, of a pattern only PCRE2 can run: the run's one deadline ends
  // every part.
  std::u16string slow;
  for (int line = 0; line < 400; ++line) slow += std::u16string(22, u'a') + u"\n";
  slow += u"b";
  EXPECT_EQ(Described(u"(?=(a+)+b)a", {.Global = true}, slow, 8),
            "FAILED time limit exceeded: the searches took more than 50 ms");
}

// Jobs given to the pool from several threads at once (one is served, the others run on their
// callers) and one after another, while threads asked for ahead are still starting: each part
// is done once, and every job has ended when its call returns.
TEST(WorkerPool, DoesEveryPartOfEveryJobOnceWhoeverAsks) {
  PrepareThreads(6);
  constexpr int kCallers = 6;
  constexpr std::size_t kParts = 200;
  std::vector<std::vector<std::atomic<int>>> done(kCallers);
  for (auto& parts : done) parts = std::vector<std::atomic<int>>(kParts);
  {
    std::vector<std::jthread> callers;
    for (int caller = 0; caller < kCallers; ++caller) {
      callers.emplace_back([&, caller] {
        for (int round = 0; round < 20; ++round) {
          std::atomic<std::size_t> calls{0};
          RunOnThreads(kParts, 4, [&](std::size_t part) {
            done[static_cast<std::size_t>(caller)][part].fetch_add(1);
            calls.fetch_add(1);
          });
          EXPECT_EQ(calls.load(), kParts);
        }
      });
    }
  }
  for (const auto& parts : done) {
    for (const std::atomic<int>& part : parts) EXPECT_EQ(part.load(), 20);
  }
  std::size_t single = 0;
  RunOnThreads(1, 8, [&](std::size_t) { ++single; });
  RunOnThreads(0, 8, [&](std::size_t) { ++single; });
  EXPECT_EQ(single, 1u);
}

TEST(CompiledCode, IsCompiledOnceAndSharedByEveryThread) {
  constexpr int kThreads = 8;
  std::vector<std::shared_ptr<const Pcre2Code>> codes(kThreads);
  std::vector<std::string> runs(kThreads);
  const std::u16string page = Page();
  {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&, thread] {
        int error = 0;
        std::size_t offset = 0;
        codes[static_cast<std::size_t>(thread)] = CompiledCode(u"(once)[a-z]+", 0, error, offset);
        // Runs at once, each itself on several threads, over one compiled post pattern.
        auto shared = std::make_shared<UnitString>(page);
        shared->MarkValidUtf16();
        std::u16string failure;
        const auto results = FindMatches(
            kPostPattern, {.IgnoreCase = true, .Global = true, .Search = SearchOfTheRun(kSmallParts)}, shared, failure);
        runs[static_cast<std::size_t>(thread)] = results ? std::to_string(results->MatchCount()) : "FAILED";
      });
    }
  }
  for (int thread = 0; thread < kThreads; ++thread) {
    ASSERT_NE(codes[static_cast<std::size_t>(thread)], nullptr);
    EXPECT_EQ(codes[static_cast<std::size_t>(thread)], codes[0]);
    EXPECT_EQ(runs[static_cast<std::size_t>(thread)], runs[0]);
  }
  EXPECT_EQ(runs[0], "300");
  int error = 0;
  std::size_t offset = 0;
  EXPECT_EQ(CompiledCode(u"(once)[a-z]+", 0, error, offset), codes[0]);
  EXPECT_EQ(CompiledCode(u"(once", 0, error, offset), nullptr);
  EXPECT_EQ(offset, 5u);
}

}  // namespace
}  // namespace engine
