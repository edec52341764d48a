// "VBScript.RegExp": a table of dialect cases, run by each of our engines (PCRE2 with the
// linear engine behind it, the linear engine wherever it can run, PCRE2 alone) on both
// platforms, the replacement syntax, and the runs that must fail rather than crash or hang.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "com_test_support.h"
#include "engine/regexp_matcher.h"
#include "support/regexp_engine_of_the_run.h"
#include "winapi/com/automation.h"
#include "winapi/com/class_registry.h"
#include "winapi/com/regexp_class.h"

namespace {

using com::ComObject;
using com::RegExpClassFactory;
using com::ScopedClassRegistration;
using com::Variant;

// Drives the VBScript.RegExp class through its automation members and compares the answers with
// expected text. MakeEngine creates and configures an object, Describe runs Execute and flattens
// the matches into one string, and the dialect tests compare that string under each engine
// WithEachEngine registers. An engine is chosen by registering a class factory under the class
// name, so the registration has to be in force before the object is created. The other tests
// create their objects without registering a factory of their own. Each test, and each reader
// thread in the last one, opens a ComInitializedScope before it touches an object.
struct Options {
  bool IgnoreCase = false;
  bool Multiline = false;
  bool Global = false;
};
constexpr Options kPlain{};
// These initializers are positional: IgnoreCase, Multiline, Global. Reordering the fields of
// Options would still compile and silently change what these constants and the Options built in
// the replacement test mean.
constexpr Options kGlobal{false, false, true};
constexpr Options kIgnoreCase{true, false, false};
constexpr Options kMultilineGlobal{false, true, true};

// A bad pattern is not reported here, because the results of PutProperty are dropped. It shows up
// later, as an empty object from Execute or an empty value from Replace.
ComObject MakeEngine(std::u16string_view pattern, Options options) {
  ComObject engine = ComObject::Create("VBScript.RegExp");
  engine.PutProperty("Pattern", std::u16string(pattern));
  engine.PutProperty("IgnoreCase", options.IgnoreCase);
  engine.PutProperty("Multiline", options.Multiline);
  engine.PutProperty("Global", options.Global);
  return engine;
}

// The matches as "first index:value(group|group)", "-" for a group that took no part,
// joined by "; "; "FAILED" when Execute failed.
std::u16string Describe(std::u16string_view pattern, Options options, std::u16string_view subject) {
  ComObject engine = MakeEngine(pattern, options);
  ComObject matches = engine.CallMethod("Execute", {std::u16string(subject)}).AsObject();
  // An empty object means the run failed. A run that finds nothing gives a collection whose Count
  // is 0, so Describe returns an empty string for it, as the case "a[]" on "a" expects.
  if (matches.IsEmpty()) return u"FAILED";
  std::u16string described;
  const int count = matches.GetProperty("Count").AsInt();
  for (int i = 0; i < count; ++i) {
    ComObject match = matches.GetProperty("Item", {i}).AsObject();
    // Testing the text built so far is enough to place separators, because even an empty first
    // match has already added its index and colon: "x*" on one astral character gives "0:; 2:".
    if (!described.empty()) described += u"; ";
    // The digits are ASCII, so a cast widens them. FirstIndex counts UTF-16 units, not characters,
    // which is why a match after one emoji starts at 2.
    for (char c : std::to_string(match.GetProperty("FirstIndex").AsInt())) described += static_cast<char16_t>(c);
    described += u':';
    described += match.GetProperty("Value").AsString();
    ComObject groups = match.GetProperty("SubMatches").AsObject();
    const int groupCount = groups.GetProperty("Count").AsInt();
    // A pattern without groups gets no parentheses at all, so "0:xy" (no group) stays distinct
    // from "0:xy()" (one group that matched the empty string).
    if (groupCount == 0) continue;
    described += u'(';
    for (int g = 0; g < groupCount; ++g) {
      if (g > 0) described += u'|';
      Variant group = groups.GetProperty("Item", {g});
      // An empty Variant is a group that took no part, while an empty string is a group that
      // matched nothing: "(x)?y" on "y" gives "0:y(-)", "x(a|)y" on "xy" gives "0:xy()".
      described += group.IsEmpty() ? u"-" : group.AsString();
    }
    described += u')';
  }
  return described;
}

// The views do not own their text. The rows point at string literals, which live as long as the
// program; a view of a temporary string would dangle by the time the test runs.
struct DialectCase {
  const char* Topic;
  std::u16string_view Pattern;
  Options Flags;
  std::u16string_view Subject;
  std::u16string_view Expected;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// DialectCase. Without it a failing case would be printed as raw bytes instead of its topic.
void PrintTo(const DialectCase& c, std::ostream* out) { *out << c.Topic; }

class RegExpDialect : public ::testing::TestWithParam<DialectCase> {};

// Runs `check` once with each engine of our matcher (once only where the cross-check under
// Wine has the system's class serve).
template <typename Check>
void WithEachEngine(Check check) {
  if (velthorn::testing::SystemClassServesTheRun()) {
    // Nothing is registered on this path, so the value passed does not select an engine; it only
    // ends up as the number in a failure message.
    check(engine::MatchEngine::kBacktrackingWithFallback);
    return;
  }
  for (engine::MatchEngine engine : {engine::MatchEngine::kBacktrackingWithFallback, engine::MatchEngine::kLinear,
                                     engine::MatchEngine::kBacktrackingOnly}) {
    // The registration lasts for one pass of the loop and ends before the next engine is
    // registered. `check` therefore has to create its objects inside the call; one created earlier
    // would not come from this factory.
    const ScopedClassRegistration heldToTheEngine("VBScript.RegExp", RegExpClassFactory(engine));
    check(engine);
  }
}

TEST_P(RegExpDialect, MatchesAsTheEcmaScriptEngineDoes) {
  ComInitializedScope com;
  const DialectCase& c = GetParam();
  WithEachEngine([&](auto engine) {
    // EXPECT rather than ASSERT lets the remaining engines run after a mismatch, so one run shows
    // whether a case fails in one engine or in all of them.
    EXPECT_EQ(Describe(c.Pattern, c.Flags, c.Subject), c.Expected) << c.Topic << " engine " << static_cast<int>(engine);
  });
}

// Expected is written in the format of Describe. Text holding a NUL needs an explicit length,
// since a view made from a bare literal ends at the first NUL: the octal row passes 3 and 5 units.
// What digits after a backslash mean depends on the number of groups: with one group, "(a)\11" is
// a reference to group 1 and then the digit 1, while in a pattern without groups \11 is the octal
// escape for a tab.
const DialectCase kDialectCases[] = {
    // Quantifiers, lazy and greedy.
    {"lazy star", u"a.*?b", kGlobal, u"aXbYb", u"0:aXb"},
    {"greedy star", u"a.*b", kGlobal, u"aXbYb", u"0:aXbYb"},
    {"lazy plus", u"a+?", kGlobal, u"aaa", u"0:a; 1:a; 2:a"},
    {"lazy group to first separator", u"<(.*?)>", kGlobal, u"<a><b>", u"0:<a>(a); 3:<b>(b)"},
    {"braces", u"a{2}", kGlobal, u"aaaaa", u"0:aa; 2:aa"},
    {"braces open", u"a{2,}", kPlain, u"aaaaa", u"0:aaaaa"},
    {"braces lazy", u"a{1,3}?", kPlain, u"aaa", u"0:a"},
    {"brace not a quantifier", u"x{,2}{", kPlain, u"x{,2}{", u"0:x{,2}{"},
    // Alternation: the first alternative that matches wins.
    {"alternation", u"cat|dog", kGlobal, u"dog cat", u"0:dog; 4:cat"},
    {"alternation order", u"a|ab", kPlain, u"ab", u"0:a"},
    {"empty alternative", u"x(a|)y", kGlobal, u"xy xay", u"0:xy(); 3:xay(a)"},
    // Classes.
    {"negated word class", u"[^\\w]", kGlobal, u"a-b c", u"1:-; 3: "},
    {"literal dash in class", u"[-\\w]+", kGlobal, u"x-y z", u"0:x-y; 4:z"},
    {"range", u"[a-c]+", kPlain, u"abcd", u"0:abc"},
    {"class escape in range is literal", u"[\\d-z]+", kPlain, u"1-z", u"0:1-z"},
    {"empty class matches nothing", u"a[]", kPlain, u"a", u""},
    {"negated empty class matches anything", u"a[^]b", kPlain, u"a\nb", u"0:a\nb"},
    {"bracket in class is literal", u"[[:a]+", kPlain, u"[:a]", u"0:[:a"},
    {"backspace in class", u"[\\b]", kPlain, u"a\bb", u"1:\b"},
    {"chinese in class", u"[中文]+", kPlain, u"说中文", u"1:中文"},
    // "." stops at every line terminator and nowhere else.
    {"dot and line feed", u"a.b", kPlain, u"a\nb", u""},
    {"dot and carriage return", u"a.b", kPlain, u"a\rb", u""},
    {"dot and line separator", u"a.b", kPlain, u"a\u2028b", u""},
    {"dot and paragraph separator", u"a.b", kPlain, u"a\u2029b", u""},
    {"dot and vertical tab", u"a.b", kPlain, u"a\vb", u"0:a\vb"},
    {"dot and form feed", u"a.b", kPlain, u"a\fb", u"0:a\fb"},
    {"dot and next line", u"a.b", kPlain, u"a\u0085b", u"0:a\u0085b"},
    {"dot and astral character", u"a.b", kPlain, u"a😀b", u"0:a😀b"},
    // \s \w \d \b are ASCII.
    {"space class", u"\\s", kGlobal, u"\t\n\v\f\r \u00a0\u3000\u2028", u"0:\t; 1:\n; 2:\v; 3:\f; 4:\r; 5: "},
    {"word class", u"\\w+", kGlobal, u"abc_9éx中", u"0:abc_9; 6:x"},
    {"digit class", u"\\d+", kGlobal, u"12٣4", u"0:12; 3:4"},
    {"word boundary", u"\\bx\\b", kGlobal, u"éxé x_", u"1:x"},
    {"not a word boundary", u"\\Bb", kGlobal, u"ab b", u"1:b"},
    {"negated classes", u"\\S\\W\\D", kPlain, u"aé!x", u"0:aé!"},
    // Escapes.
    {"hex and unicode escapes", u"\\x41\\u4e2d", kPlain, u"A中", u"0:A中"},
    {"surrogate pair escape", u"\\ud83d\\ude00", kPlain, u"x😀", u"1:😀"},
    {"incomplete unicode escape", u"\\u00g", kPlain, u"u00g", u"0:u00g"},
    {"incomplete hex escape", u"\\x4", kPlain, u"x4", u"0:x4"},
    {"vertical tab escape", u"\\v", kGlobal, u"\n\v", u"1:\v"},
    {"control escape", u"\\cJ\\t", kPlain, u"\n\t", u"0:\n\t"},
    {"octal escapes", u"\\101\\11\\0", kPlain, std::u16string_view(u"A\t\0", 3), std::u16string_view(u"0:A\t\0", 5)},
    {"octal escape stops at one byte", u"\\0011", kPlain, u"\x01" u"1", u"0:\x01" u"1"},
    {"eight is literal", u"\\8", kPlain, u"8", u"0:8"},
    {"identity escapes", u"\\q\\/\\-\\e\\K\\Q", kPlain, u"q/-eKQ", u"0:q/-eKQ"},
    {"escaped metacharacters", u"\\.\\*\\(\\[\\$\\^", kPlain, u"a.*([$^", u"1:.*([$^"},
    // Back references.
    {"back reference", u"(a)\\1", kPlain, u"aa", u"0:aa(a)"},
    {"back reference ignores case", u"(a)\\1", kIgnoreCase, u"aA", u"0:aA(a)"},
    {"reference to a group that took no part matches empty", u"(x)?y\\1", kPlain, u"y", u"0:y(-)"},
    {"forward reference matches empty", u"\\1(a)", kPlain, u"a", u"0:a(a)"},
    {"reference then literal digit", u"(a)\\11", kPlain, u"aa1", u"0:aa1(a)"},
    {"two-digit reference", u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", kPlain, u"abcdefghijj",
     u"0:abcdefghijj(a|b|c|d|e|f|g|h|i|j)"},
    {"reference beyond the groups is octal", u"(a)\\2", kPlain, u"a\x02", u"0:a\x02(a)"},
    // Anchors with and without Multiline.
    {"caret without multiline", u"^a", kGlobal, u"a\na", u"0:a"},
    {"caret with multiline", u"^a", kMultilineGlobal, u"a\na\ra\u2028a", u"0:a; 2:a; 4:a; 6:a"},
    {"dollar without multiline", u"a$", kGlobal, u"a\na\n", u""},
    {"dollar at the very end", u"a$", kGlobal, u"a\na", u"2:a"},
    {"dollar with multiline", u"a$", kMultilineGlobal, u"a\r\na\u2029a", u"0:a; 3:a; 5:a"},
    {"caret between cr and lf", u"^", kMultilineGlobal, u"\r\n", u"0:; 1:; 2:"},
    // Letter case.
    {"ignore case ascii", u"abc", kIgnoreCase, u"xABC", u"1:ABC"},
    {"case matters by default", u"abc", kPlain, u"xABC", u""},
    {"ignore case class", u"[a-z]+", kIgnoreCase, u"ABc", u"0:ABc"},
    {"ignore case chinese", u"中文abc", kIgnoreCase, u"中文ABC", u"0:中文ABC"},
    {"ignore case accented", u"é", kIgnoreCase, u"É", u"0:É"},
    // Groups that did not take part.
    {"alternative groups", u"(a)|(b)", kGlobal, u"ab", u"0:a(a|-); 1:b(-|b)"},
    {"optional group", u"(x)?y", kPlain, u"y", u"0:y(-)"},
    {"groups of lookahead", u"a(?=(b))", kPlain, u"ab", u"0:a(b)"},
    {"non-capturing group", u"(?:a)(b)", kPlain, u"ab", u"0:ab(b)"},
    {"negative lookahead", u"a(?!b)", kGlobal, u"ab ac", u"3:a"},
    // Empty matches in Global mode: the next search starts one character further on.
    {"empty and non-empty", u"a*", kGlobal, u"baaa", u"0:; 1:aaa; 4:"},
    {"lazy empty then next character", u"a??", kGlobal, u"a", u"0:; 1:"},
    {"empty subject", u"x*", kGlobal, u"", u"0:"},
    {"boundaries", u"\\b", kGlobal, u"ab cd", u"0:; 2:; 3:; 5:"},
    {"astral characters are stepped over whole", u"x*", kGlobal, u"😀", u"0:; 2:"},
    {"no global finds the first only", u"a", kPlain, u"aaa", u"0:a"},
    {"no match", u"z", kGlobal, u"aaa", u""},
};

// Each row becomes a test of its own, numbered by its position in the table. A row inserted in the
// middle renumbers those after it, so the topic is the steadier way to identify a case.
INSTANTIATE_TEST_SUITE_P(Cases, RegExpDialect, ::testing::ValuesIn(kDialectCases));

// Several of these patterns, among them "a++", "(?<=a)b", "(?>a)" and "a(?R)?", are valid PCRE2
// syntax. Their failure therefore shows that they are refused for lying outside the dialect, not
// because the library could not compile them.
TEST(RegExpExecute, FailsOnPatternsOutsideTheDialect) {
  ComInitializedScope com;
  for (std::u16string_view pattern :
       {u"(", u")", u"a**", u"a++", u"a{2}+", u"*a", u"|*", u"^*", u"\\b+", u"[b-a]", u"a{2,1}", u"\\", u"[a",
        u"(?<n>a)", u"(?<=a)b", u"(?i)a", u"(?#c)", u"(?>a)", u"(*UTF)a", u"a(?R)?", u"\\ud800"}) {
    // The patterns are spelled in ASCII, even the surrogate, which is written as an escape
    // sequence, so copying unit by unit into a narrow string keeps the message readable.
    EXPECT_EQ(Describe(pattern, kGlobal, u"aaa"), u"FAILED") << std::string(pattern.begin(), pattern.end());
  }
}

TEST(RegExpExecute, FailsOnASubjectThatIsNotUtf16) {
  ComInitializedScope com;
  // The surrogate is built from its number because C++ does not allow a universal character name
  // for a lone surrogate in a literal.
  const std::u16string loneSurrogate = u"abc" + std::u16string(1, char16_t(0xD800)) + u"abc";
  EXPECT_EQ(Describe(u"c", kGlobal, loneSurrogate), u"FAILED");
  // The first "c" is at index 2, before the surrogate at index 3. A search that stopped at its
  // first match could answer "2:c", so this expects the whole subject to be checked even without
  // Global.
  EXPECT_EQ(Describe(u"c", kPlain, loneSurrogate), u"FAILED");
}

TEST(RegExpExecute, AnswersRatherThanHangsOnCatastrophicBacktracking) {
  ComInitializedScope com;
  // The final "b" keeps "$" from holding after the run of letters. A plain backtracking search
  // would then try every way to split the run between the two plus signs, which is 2^(n-1) ways
  // for n letters.
  const std::u16string subject = std::u16string(5000, u'a') + u"b";
  // The linear engine finds that nothing matches; with a back reference it cannot run the
  // pattern, and the backtracking engine's step budget fails the run.
  EXPECT_EQ(Describe(u"(a+)+$", kPlain, subject), u"");
  EXPECT_EQ(Describe(u"(a+)+\\1$", kPlain, subject), u"FAILED");
}


TEST(RegExpExecute, ScansLongLinesInFull) {
  ComInitializedScope com;
  // One lazy group along a line of 20 million characters stays within the step limit.
  const std::u16string subject = u"<" + std::u16string(20'000'000, u'x') + u">";
  // The engine object is a temporary released at the end of this statement, so the collection has
  // to stay usable without it.
  ComObject matches = MakeEngine(u"<(.*?)>", kGlobal).CallMethod("Execute", {subject}).AsObject();
  // This has to be an ASSERT, because the next line reads item 0.
  ASSERT_EQ(matches.GetProperty("Count").AsInt(), 1);
  // Comparing lengths is enough, since a match as long as the subject must be the whole subject,
  // and it keeps a failure from printing 20 million characters.
  EXPECT_EQ(matches.GetProperty("Item", {0}).AsObject().GetProperty("Value").AsString().size(), subject.size());
}

TEST(RegExpExecute, TestAndPropertyDefaults) {
  ComInitializedScope com;
  ComObject engine = ComObject::Create("VBScript.RegExp");
  EXPECT_EQ(engine.GetProperty("Pattern").AsString(), u"");
  EXPECT_FALSE(engine.GetProperty("IgnoreCase").AsBool());
  EXPECT_FALSE(engine.GetProperty("Multiline").AsBool());
  EXPECT_FALSE(engine.GetProperty("Global").AsBool());
  // The pattern is changed on an object that already exists, and the calls below must use the new
  // one. Test looks anywhere in the subject: "b+" is found inside "abba" without matching all of
  // it.
  engine.PutProperty("Pattern", u"b+");
  EXPECT_TRUE(engine.CallMethod("Test", {u"abba"}).AsBool());
  EXPECT_FALSE(engine.CallMethod("Test", {u"aaa"}).AsBool());
  ComObject match = engine.CallMethod("Execute", {u"abba"}).AsObject().GetProperty("Item", {0}).AsObject();
  // The match is "bb", which starts at index 1, so Length is 2 rather than the length of the
  // subject.
  EXPECT_EQ(match.GetProperty("Length").AsInt(), 2);
}

struct ReplaceCase {
  const char* Topic;
  std::u16string_view Pattern;
  bool Global;
  std::u16string_view Subject;
  std::u16string_view Replacement;
  std::u16string_view Expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.Topic; }

class RegExpReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(RegExpReplace, ExpandsTheReplacement) {
  ComInitializedScope com;
  const ReplaceCase& c = GetParam();
  // Only Global varies between the rows; letter case and Multiline stay off.
  ComObject engine = MakeEngine(c.Pattern, Options{false, false, c.Global});
  Variant replaced = engine.CallMethod("Replace", {std::u16string(c.Subject), std::u16string(c.Replacement)});
  EXPECT_EQ(replaced.AsString(), c.Expected) << c.Topic;
}

// A two-digit reference is used only if that many groups exist. With one group, "$11" is group 1
// and then the digit 1, so "abc" becomes "ab1c"; with ten groups "$10" is the tenth. References to
// the surroundings read the original subject: for "b" in "abc", "$`" inserts "a" and gives "aac".
// In the empty-match row "x*" matches at 0, 1 and 2 of "ab", hence "-a-b-".
const ReplaceCase kReplaceCases[] = {
    {"groups swapped", u"(\\w+) (\\w+)", false, u"John Smith", u"$2 $1", u"Smith John"},
    {"whole match", u"b", true, u"abcb", u"[$&]", u"a[b]c[b]"},
    {"dollar", u"b", false, u"abc", u"$$", u"a$c"},
    {"before the match", u"b", false, u"abc", u"$`", u"aac"},
    {"after the match", u"b", false, u"abc", u"$'", u"acc"},
    {"no such group", u"b", false, u"abc", u"$1", u"a$1c"},
    {"group then digit", u"(b)", false, u"abc", u"$11", u"ab1c"},
    {"dollar zero", u"(b)", false, u"abc", u"$0", u"a$0c"},
    {"two-digit group beyond the groups", u"(b)", false, u"abc", u"$01", u"abc"},
    {"lone dollars", u"(b)", false, u"abc", u"$x$", u"a$x$c"},
    {"group that took no part", u"(x)?b", false, u"ab", u"[$1]", u"a[]"},
    {"group ten", u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", false, u"abcdefghij", u"$10", u"j"},
    {"first match only", u"b", false, u"abab", u"x", u"axab"},
    {"every match", u"b", true, u"abab", u"x", u"axax"},
    {"empty matches", u"x*", true, u"ab", u"-", u"-a-b-"},
    {"no match", u"z", true, u"abc", u"-", u"abc"},
    {"chinese", u"中", true, u"中文中", u"[$&]", u"[中]文[中]"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RegExpReplace, ::testing::ValuesIn(kReplaceCases));

TEST(RegExpReplaceFailure, ABadPatternGivesTheEmptyValue) {
  ComInitializedScope com;
  ComObject engine = MakeEngine(u"(", kGlobal);
  // A failed run must differ from one without a match, which returns the subject unchanged, as the
  // "no match" row expects.
  EXPECT_TRUE(engine.CallMethod("Replace", {u"abc", u"x"}).IsEmpty());
}

// The result objects of one run read on several threads at once: every thread gets every
// match and group as they are, whatever the others read meanwhile (a spare object that one
// thread reuses is never one that another still reads).
TEST(RegExpResults, ReadSideBySideOnSeveralThreadsEachGetsItsOwnMatches) {
  ComInitializedScope com;
  std::u16string subject;
  constexpr int kMatches = 3000;
  // The subject is "<0><1>" and so on up to "<2999>", so match number i holds the digits of i. A
  // reader can work out the right answer from the index alone, without a shared table of expected
  // values.
  for (int match = 0; match < kMatches; ++match) {
    std::string text = "<";
    text += std::to_string(match);
    text += ">";
    for (char c : text) subject += static_cast<char16_t>(c);
  }
  ComObject matches = MakeEngine(u"<(\\d+)>", kGlobal).CallMethod("Execute", {subject}).AsObject();
  ASSERT_EQ(matches.GetProperty("Count").AsInt(), kMatches);
#ifdef _WIN32
  if (velthorn::testing::SystemClassServesTheRun()) {
    EXPECT_FALSE(matches.ReadableSideBySide());  // the system's objects live in one apartment
    return;
  }
#endif
  ASSERT_TRUE(matches.ReadableSideBySide());
  constexpr int kThreads = 8;
  // Each reader writes only its own element, so the counters need no lock. Mismatches are counted
  // here and checked once on the main thread.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> readers;
  for (int reader = 0; reader < kThreads; ++reader) {
    // `reader` is captured by value because the loop goes on changing it. Everything else is
    // captured by reference and has to outlive the threads, which the joins below ensure.
    readers.emplace_back([&, reader] {
      ComInitializedScope threadCom;
      com::NamedMember item("Item");
      com::NamedMember groups("SubMatches");
      com::NamedMember groupItem("Item");
      for (int round = 0; round < 3; ++round) {
        // Adding a fixed offset modulo the count still visits every match once a round. Reader 0
        // starts at match 0 and reader 7 at 2779, wrapping to 0 after 2999.
        for (int index = 0; index < kMatches; ++index) {
          // Each thread walks the matches from a place of its own, so that they read different
          // matches at the same moment; the match is held while its groups are read.
          const int match = (index + reader * 397) % kMatches;
          std::u16string number;
          for (char c : std::to_string(match)) number += static_cast<char16_t>(c);
          ComObject found = matches.GetProperty(item, {match}).AsObject();
          ComObject group = found.GetProperty(groups).AsObject();
          const std::u16string text = group.GetProperty(groupItem, {0}).AsString();
          const std::u16string whole = found.GetProperty("Value").AsString();
          // The group holds the bare digits and the match holds them with their brackets, so a
          // mix-up in either object is counted.
          if (text != number || whole != u"<" + number + u">") ++wrong[reader];
        }
      }
    });
  }
  // Joining comes before the counters are read, and no thread may still be joinable when the
  // vector is destroyed, as that would end the program.
  for (std::thread& reader : readers) reader.join();
  // Comparing the whole vector makes a failure show which readers went wrong and how often.
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

}  // namespace
