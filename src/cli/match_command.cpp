// velthorn-cli match PATTERN FILE|- [options]: one RegexObject run over a file, printed as
// JSON with the positions RegexObject reports, or the subject with the matches replaced.
#include <cstdio>
#include <optional>

#include "runtime/command_line/command_line.h"
#include "cli/argument_text.h"
#include "cli/commands.h"
#include "cli/input_file.h"
#include "cli/match_report.h"
#include "cli/regexp_engine_option.h"
#include "http/web_request.h"
#include "regex/regex_object.h"
#include "text/utf8.h"

namespace velthorn::cli {

namespace {

// What the command writes at most: the largest page the tool reads.
constexpr std::size_t kMaxOutputBytes = kMaxResponseBodyBytes;

struct MatchRequest {
  std::string Pattern;
  std::string File;
  bool CaseSensitive = false;
  bool Multiline = true;
  bool FindAll = true;
  bool QuoteMarker = false;
  std::optional<std::string> Replacement;
  engine::MatchEngine Engine = engine::MatchEngine::kBacktrackingWithFallback;
};

// The replaced text in UTF-8 on standard output, or why it is not written.
int WriteReplaced(RegexObject& regex, const Text& replacement) {
  const Text replaced = regex.ReplaceMatches(replacement);
  if (!regex.FailureReason().empty()) {
    std::fprintf(stderr, "velthorn-cli match: cannot replace: %s\n", TextToUtf8(regex.FailureReason()).c_str());
    return 1;
  }
  // UTF-8 takes at least as many bytes as code page 936 for every character.
  const std::string utf8 = replaced.size() > kMaxOutputBytes ? std::string() : TextToUtf8(replaced);
  if (replaced.size() > kMaxOutputBytes || utf8.size() > kMaxOutputBytes) {
    std::fprintf(stderr, "velthorn-cli match: cannot replace: the replaced text is larger than %zu MiB\n",
                 kMaxOutputBytes >> 20);
    return 1;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  return 0;
}

}  // namespace

int RunMatchCommand(const Arguments& arguments) {
  CommandLine commandLine(
      "velthorn-cli match",
      "Runs PATTERN over FILE with the window's regular-expression engine and prints "
      "{\"pattern\":\"...\",\"matches\":[{\"text\":...,\"position\":n,\"groups\":[{\"text\":...,"
      "\"position\":n}]}],\"count\":n,\"created\":bool} in UTF-8, each match as it is found; positions are "
      "0-based byte offsets. A pattern that does not run gives \"created\":false and the reason in \"error\" "
      "(with the matches found before a limit ended the run). FILE and the replaced text may hold at most 256 MiB. "
      "Put -- before a PATTERN that begins with a dash.",
      "Exit status: 0 the pattern ran, 1 it did not (or the replaced text is too large), 2 usage or input error.");
  CLI::App& app = commandLine.Options();
  MatchRequest request;
  app.add_flag("--case-sensitive", request.CaseSensitive, "letter case matters (ignored by default)");
  bool noMultiline = false;
  bool firstOnly = false;
  app.add_flag("--no-multiline", noMultiline, "^ and $ match only at the ends of the text");
  app.add_flag("--first-only", firstOnly, "the first match only");
  app.add_flag("--quote-marker", request.QuoteMarker, "replace each #引号 in PATTERN by a double quote");
  app.add_option("--replace", request.Replacement,
                 "print the text with the matches replaced by TEXT ($1..$99, $&, $`, $', $$) instead of JSON")
      ->type_name("TEXT");
  AddRegexpEngineOption(app, request.Engine);
  app.add_option("pattern", request.Pattern, "the regular expression, UTF-8")->type_name("PATTERN")->required();
  app.add_option("file", request.File, "the subject, code page 936; - reads standard input")
      ->type_name("FILE|-")
      ->required();
  if (std::optional<int> status = commandLine.Parse(arguments)) return *status;
  request.Multiline = !noMultiline;
  request.FindAll = !firstOnly;

  std::optional<Text> pattern = TextFromArgument(request.Pattern);
  if (!pattern) return commandLine.UsageError("PATTERN holds characters that code page 936 cannot represent");
  std::optional<Text> replacement;
  if (request.Replacement) {
    replacement = TextFromArgument(*request.Replacement);
    if (!replacement) return commandLine.UsageError("the --replace TEXT holds characters that code page 936 cannot represent");
  }
  WholeFile subject;
  std::string error;
  if (!ReadInput(request.File, kMaxResponseBodyBytes, subject, error)) {
    std::fprintf(stderr, "velthorn-cli match: cannot read '%s': %s\n", request.File.c_str(), error.c_str());
    return 2;
  }

  if (!replacement) {
    MatchRun run{request.QuoteMarker ? ReplaceQuoteMarkers(*pattern) : *pattern, request.CaseSensitive,
                 request.Multiline, request.FindAll, request.Engine};
    return WriteMatchReport(run, subject.Bytes());
  }
  const RegExpClassOn regexpClass(request.Engine);
  RegexObject regex;
  const bool created = regex.Create(*pattern, subject.Bytes(), request.CaseSensitive, request.Multiline,
                                    request.FindAll, request.QuoteMarker);
  if (!created) {
    std::fprintf(stderr, "velthorn-cli match: the pattern did not run: %s\n", TextToUtf8(regex.FailureReason()).c_str());
    return 1;
  }
  return WriteReplaced(regex, *replacement);
}

}  // namespace velthorn::cli
