// Fuzz target: the "VBScript.RegExp" class with random patterns and subjects, reached both as
// RegexObject does (code page 936 texts, byte positions) and directly by late binding with
// raw UTF-16 (lone surrogates included). A bad pattern must fail cleanly and a slow one stop
// at the engine's limits; the linear engine must give exactly what PCRE2 alone gives
// wherever both answer. Input: pattern, subject, replacement (zero-separated), switches
// from the back.
#include <cstring>
#include <memory>
#include <vector>

#include "engine/regexp_line_parts.h"
#include "engine/regexp_matcher.h"
#include "engine/search_threads.h"
#include "fuzz/fuzz_input.h"
#include "regex/regex_object.h"
#include "support/regexp_engine_of_the_run.h"
#include "text/text_operations.h"
#include "winapi/com/ansi_string.h"
#include "winapi/com/automation.h"
#include "winapi/com/com_apartment.h"

namespace {

using namespace velthorn;

std::u16string UnitsOf(const std::string& bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
  return units;
}

void ThroughRegexObject(const Text& pattern, const Text& subject, const Text& replacement, bool caseSensitive,
                        bool multiline, bool findAll, bool quoteMarker, int probe) {
  RegexObject regex;
  const bool created = regex.Create(pattern, subject, caseSensitive, multiline, findAll, quoteMarker);
  const std::int32_t count = regex.MatchCount();
  FUZZ_CHECK(count >= 0);
  if (!created) FUZZ_CHECK(count == 0);
  if (!findAll) FUZZ_CHECK(count <= 1);
  const std::int32_t groups = regex.SubMatchCount();
  FUZZ_CHECK(groups >= 0);
  regex.GetPattern();
  regex.ReplaceMatches(replacement);
  // Every match and group, and a few indexes on either side of the valid ones.
  for (std::int32_t match = -1; match <= std::min(count, 64) + 1; ++match) {
    std::int32_t position = -2;
    const Text text = regex.MatchText(match, &position);
    if (match < 1 || match > count) {
      FUZZ_CHECK(text.empty());
    } else {
      FUZZ_CHECK(position >= 0 && position <= TextLength(subject));
    }
    for (std::int32_t group = -1; group <= groups + 1; ++group) {
      std::int32_t groupPosition = -2;
      const Text groupText = regex.SubMatchText(match, group, &groupPosition);
      if (match < 1 || match > count || group < 1 || group > groups) FUZZ_CHECK(groupText.empty());
    }
  }
  regex.MatchText(probe);
  regex.SubMatchText(probe, probe);
}

void ThroughTheClass(const std::string& patternBytes, const std::string& subjectBytes, const std::string& replacement,
                     bool ignoreCase, bool multiline, bool global) {
  com::ComObject engine = com::ComObject::Create("VBScript.RegExp");
  if (engine.IsEmpty()) return;
  engine.PutProperty("IgnoreCase", ignoreCase);
  engine.PutProperty("Multiline", multiline);
  engine.PutProperty("Global", global);
  engine.PutProperty("Pattern", UnitsOf(patternBytes));
  const com::Variant subject(UnitsOf(subjectBytes));
  engine.CallMethod("Test", {subject});
  engine.CallMethod("Replace", {subject, com::Variant(UnitsOf(replacement))});
  const com::ComObject matches = engine.CallMethod("Execute", {subject}).AsObject();
  if (matches.IsEmpty()) return;
  const std::int32_t count = matches.GetProperty("Count").AsInt();
  FUZZ_CHECK(count >= 0);
  for (std::int32_t index = -1; index <= std::min(count, 64); ++index) {
    const com::ComObject match = matches.GetProperty("Item", {index}).AsObject();
    if (index < 0 || index >= count) {
      FUZZ_CHECK(match.IsEmpty());
      continue;
    }
    FUZZ_CHECK(!match.IsEmpty());
    const std::int32_t first = match.GetProperty("FirstIndex").AsInt();
    const std::int32_t length = match.GetProperty("Length").AsInt();
    FUZZ_CHECK(first >= 0 && length >= 0 && first + length <= static_cast<std::int32_t>(subjectBytes.size() / 2));
    match.GetProperty("Value");
    const com::ComObject groups = match.GetProperty("SubMatches").AsObject();
    const std::int32_t groupCount = groups.GetProperty("Count").AsInt();
    for (std::int32_t group = -1; group <= groupCount; ++group) groups.GetProperty("Item", {group});
  }
}

// Every match and group as offsets; a single impossible offset when the run failed.
std::vector<std::size_t> Offsets(const std::shared_ptr<const engine::MatchResults>& results) {
  if (!results) return {static_cast<std::size_t>(-2)};
  std::vector<std::size_t> offsets;
  for (std::size_t match = 0; match < results->MatchCount(); ++match) {
    for (int group = 0; group <= results->GroupCount(); ++group) {
      offsets.push_back(results->Start(match, group));
      offsets.push_back(results->End(match, group));
    }
  }
  return offsets;
}

// The linear engine against PCRE2 alone: where PCRE2 alone answers within its limits, the
// linear engine (and the product's mix of the two) answers the same; and the product's run
// in line parts answers as its run of the whole subject.
void CompareEngines(const std::u16string& pattern, const std::u16string& subject, const engine::MatchOptions& options) {
  const auto shared = std::make_shared<const engine::UnitString>(subject);
  const auto run = [&](engine::MatchEngine engine, std::size_t linePartsFromUnits = engine::kLinePartsFromUnits) {
    engine::MatchOptions searched = options;
    searched.Search = {.Engine = engine, .LinePartsFromUnits = linePartsFromUnits};
    std::u16string failure;
    return engine::FindMatches(pattern, searched, shared, failure);
  };
  const auto backtracking = run(engine::MatchEngine::kBacktrackingOnly);
  const auto linear = run(engine::MatchEngine::kLinear);
  const auto product = run(engine::MatchEngine::kBacktrackingWithFallback);
  // The same run split into parts of a few lines each, searched on several threads, gives
  // the run of the whole subject, failures included (line-local patterns only are split).
  engine::SetSearchThreads(4);
  const auto parted = run(engine::MatchEngine::kBacktrackingWithFallback, 16);
  engine::SetSearchThreads(0);
  FUZZ_CHECK(Offsets(parted) == Offsets(product));
  if (!backtracking) return;
  FUZZ_CHECK(Offsets(linear) == Offsets(backtracking));
  FUZZ_CHECK(Offsets(product) == Offsets(backtracking));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const bool raw = input.TakeBool();
  const bool caseSensitive = input.TakeBool();
  const bool multiline = input.TakeBool();
  const bool findAll = input.TakeBool();
  const bool quoteMarker = input.TakeBool();
  const int probe = input.TakeInt(-2, 1 << 20);
  const std::string pattern = input.TakeText();
  const std::string subject = input.TakeText();
  const std::string replacement = input.TakeText();

  static const velthorn::testing::RegExpClassOfTheRun classOfTheRun;
  standin::CoInitialize(nullptr);
  if (raw) {
    ThroughTheClass(pattern, subject, replacement, !caseSensitive, multiline, findAll);
    CompareEngines(UnitsOf(pattern), UnitsOf(subject), {!caseSensitive, multiline, findAll});
  } else {
    ThroughRegexObject(pattern, subject, replacement, caseSensitive, multiline, findAll, quoteMarker, probe);
    CompareEngines(com::StringFromAnsi(pattern), com::StringFromAnsi(subject), {!caseSensitive, multiline, findAll});
  }
  standin::CoUninitialize();
  FUZZ_CHECK(standin::ComInitializationDepth() == 0);
  return 0;
}
