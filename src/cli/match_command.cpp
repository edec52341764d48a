// velthorn-cli match PATTERN FILE|- [options]: one run of the matching engine over a file,
// printed as JSON with the positions RegexObject reports, or the subject with the matches
// replaced.
#include <cstdio>
#include <optional>

#include "runtime/command_line/command_line.h"
#include "cli/argument_text.h"
#include "cli/commands.h"
#include "cli/input_file.h"
#include "cli/match_replace.h"
#include "cli/match_report.h"
#include "cli/regexp_engine_option.h"
#include "http/web_request.h"
#include "regex/regex_object.h"
#include "text/utf8.h"

namespace velthorn::cli {

namespace {

struct MatchRequest {
  std::string Pattern;
  std::string File;
  bool CaseSensitive = false;
  bool Multiline = true;
  bool FindAll = true;
  bool QuoteMarker = false;
  std::optional<std::string> Replacement;
  std::optional<std::string> Charset;
  engine::MatchEngine Engine = engine::MatchEngine::kBacktrackingWithFallback;
};

}  // namespace

int RunMatchCommand(const Arguments& arguments) {
  CommandLine commandLine(
      "velthorn-cli match",
      "Runs PATTERN over FILE with the window's regular-expression engine and prints "
      "{\"pattern\":\"...\",\"matches\":[{\"text\":...,\"position\":n,\"groups\":[{\"text\":...,"
      "\"position\":n}]}],\"count\":n,\"created\":bool} in UTF-8, each match as it is found; positions are "
      "0-based byte offsets. A pattern that does not run gives \"created\":false and the reason in \"error\" "
      "(with the matches found before a limit ended the run). FILE and the replaced text may hold at most " +
          std::to_string(kMaxResponseBodyBytes >> 20) + " MiB. Put -- before a PATTERN that begins with a dash.",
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
  app.add_option("--charset", request.Charset,
                 "the charset FILE is read in, whatever it declares (default: the one it declares, as posts reads "
                 "a page, else code page 936); the texts and positions of a page read in another charset than "
                 "code page 936 are those of its UTF-8")
      ->type_name("NAME");
  AddRegexpEngineOption(app, request.Engine);
  app.add_option("pattern", request.Pattern, "the regular expression, UTF-8")->type_name("PATTERN")->required();
  app.add_option("file", request.File, "the subject; - reads standard input")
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
  WholeFile page;
  std::string error;
  if (!ReadInput(request.File, kMaxResponseBodyBytes, page, error)) {
    std::fprintf(stderr, "velthorn-cli match: cannot read '%s': %s\n", request.File.c_str(), error.c_str());
    return 2;
  }
  const std::optional<MatchSubject> subject =
      ReadMatchSubject(page.Bytes(), request.Charset ? std::optional<Text>(TextFromUtf8(*request.Charset)) : std::nullopt);
  if (!subject) {
    return commandLine.UsageError("--charset takes the name of a charset the page can be read in, not '" +
                                  *request.Charset + "'");
  }

  const MatchRun run{request.QuoteMarker ? ReplaceQuoteMarkers(*pattern) : *pattern, request.CaseSensitive,
                     request.Multiline, request.FindAll, request.Engine};
  return replacement ? WriteReplacedText(run, *subject, *replacement) : WriteMatchReport(run, *subject);
}

}  // namespace velthorn::cli
