// CLI11 reads the arguments; what it reports is said again here in one line of the command's
// own words, and an argument it could not place is named with the option that was meant.
#include "runtime/command_line/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/command_line/help_text.h"
#include "runtime/output_writes.h"

namespace velthorn {

namespace {


std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

bool LooksLikeOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// "--name=" with nothing after the sign gives the option the empty value; CLI11 would take
// the next argument as its value instead.
std::vector<std::string> WithEmptyValuesSplit(const std::vector<std::string>& arguments) {
  std::vector<std::string> split;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (argument == "--") optionsEnded = true;
    if (!optionsEnded && argument.size() > 3 && argument.rfind("--", 0) == 0 && argument.back() == '=' &&
        argument.find('=') == argument.size() - 1) {
      split.push_back(argument.substr(0, argument.size() - 1));
      split.emplace_back();
    } else {
      split.push_back(argument);
    }
  }
  return split;
}

}  // namespace

const char* ProgramVersion() { return VELTHORN_VERSION; }

CommandLine::CommandLine(std::string program, std::string summary, std::string footer)
    : program_(std::move(program)), app_(summary, program_) {
  app_.footer(footer);
  // A value given twice is a mistake to tell, not one to settle by taking the last.
  app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  // A switch takes no value: --json=no would otherwise switch it off, --json=maybe fail oddly.
  app_.option_defaults()->disable_flag_override();
  // A file name such as /tmp/page.html is an argument on Windows too.
  app_.allow_windows_style_options(false);
  // Arguments CLI11 cannot place are named here, with the nearest option.
  app_.allow_extras(true);
  app_.set_help_flag("-h,--help", "print this help and end");
  app_.set_version_flag("--version", std::string(ProgramVersion()), "print the version and end");
}

std::string CommandLine::Help() const { return HelpText(app_, program_, app_.get_description(), app_.get_footer()); }

std::optional<int> CommandLine::Parse(const std::vector<std::string>& arguments) {
  // Asked for help, the user gets it, whatever else is wrong with the arguments.
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      output_(Help(), false);
      return 0;
    }
    if (argument == "--version") {
      output_(FirstWord(program_) + " " + ProgramVersion() + "\n", false);
      return 0;
    }
  }
  // What CLI11 would mistake for something else: a value given to --help or --version, and a
  // name with three dashes.
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    for (const char* name : {"--help=", "-h=", "--version="}) {
      if (argument.rfind(name, 0) == 0) return UsageError(argument.substr(0, argument.find('=')) + " takes no value");
    }
    if (argument.rfind("---", 0) == 0) return UsageError("unknown option '" + argument.substr(0, argument.find('=')) + "'");
  }
  std::vector<std::string> reversed = WithEmptyValuesSplit(arguments);
  std::reverse(reversed.begin(), reversed.end());  // CLI11 takes them last first
  std::optional<std::string> problem;
  try {
    app_.parse(reversed);
  } catch (const CLI::ParseError& error) {
    problem = ProblemOf(error);
  }
  // An argument left over explains what followed it (a value taken for an argument). CLI11
  // keeps the "--" that ended the options among them.
  std::vector<std::string> leftOver = app_.remaining();
  leftOver.erase(std::remove(leftOver.begin(), leftOver.end(), "--"), leftOver.end());
  if (!leftOver.empty()) problem = ProblemOfLeftOver(leftOver);
  if (!problem) problem = SwitchGivenTwice();
  if (problem) return UsageError(*problem);
  return std::nullopt;
}

int CommandLine::UsageError(const std::string& problem) const {
  output_(UsageErrorText(program_, problem), true);
  return 2;
}

// CLI11 counts a switch given twice rather than refusing it, as it refuses a value.
std::optional<std::string> CommandLine::SwitchGivenTwice() const {
  for (const CLI::Option* option : app_.get_options()) {
    if (option->nonpositional() && option->get_items_expected_max() == 0 && option->count() > 1) {
      return option->get_name() + " is given more than once";
    }
  }
  return std::nullopt;
}

std::string CommandLine::ProblemOfLeftOver(const std::vector<std::string>& leftOver) const {
  const std::string& argument = leftOver.front();
  if (!LooksLikeOption(argument)) return "unexpected argument '" + argument + "'";
  const std::string name = argument.substr(0, argument.find('='));
  std::vector<std::string> known;
  for (const CLI::Option* option : app_.get_options()) {
    for (const std::string& longName : option->get_lnames()) known.push_back("--" + longName);
  }
  const std::string nearest = NearestWord(name, known);
  if (!nearest.empty()) return "unknown option '" + name + "' (did you mean '" + nearest + "'?)";
  // "-\\d+" is more likely a pattern or a file name than a mistyped option.
  const bool takesArguments =
      !app_.get_options([](const CLI::Option* option) { return !option->nonpositional(); }).empty();
  const bool singleDash = name.rfind("--", 0) != 0;
  return "unknown option '" + name + "'" +
         (takesArguments && singleDash ? " (put -- before an argument that begins with a dash)" : "");
}

std::string CommandLine::ProblemOf(const CLI::Error& error) const {
  const std::string said = error.what();
  // CLI11 names the option first: "--timeout: ...", "url is required".
  const std::size_t colon = said.find(": ");
  const std::string name = colon == std::string::npos ? FirstWord(said) : said.substr(0, colon);
  // Some of its reasons name a long option without its dashes ("json was given ...").
  const CLI::Option* option = app_.get_option_no_throw(name);
  if (option == nullptr) option = app_.get_option_no_throw("--" + name);
  if (option == nullptr) return said;
  const std::string shown = option->nonpositional() ? option->get_name() : option->get_type_name();
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) return shown + " is missing";
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    if (said.find("flag override") != std::string::npos) return shown + " takes no value";
    return option->count() > 1 ? shown + " is given more than once" : shown + " needs a value";
  }
  // Our checks' reasons read on from the name: "--timeout takes a whole number ...".
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr && colon != std::string::npos) {
    return shown + " " + said.substr(colon + 2);
  }
  return said;
}

void PrintToStandardStreams(const std::string& text, bool isError) { WriteOutput(isError ? stderr : stdout, text); }

std::string UsageErrorText(const std::string& program, const std::string& problem) {
  return program + ": " + problem + "\nTry '" + program + " --help'.\n";
}

int TellUsageError(const std::string& program, const std::string& problem) {
  PrintToStandardStreams(UsageErrorText(program, problem), true);
  return 2;
}

int WithOutputChecked(const std::string& program, int status) {
  const bool flushed = std::fflush(stdout) == 0;
  const int flushFailure = errno;
  if (flushed && !std::ferror(stdout)) return status;
  // A write that failed long before the end failed first, for its own reason.
  const int reason = StandardOutputFailure() != 0 ? StandardOutputFailure() : flushed ? 0 : flushFailure;
  std::fprintf(stderr, "%s: cannot write the output%s%s\n", program.c_str(), reason != 0 ? ": " : "",
               reason != 0 ? std::strerror(reason) : "");
  return status == 0 ? 1 : status;
}

std::string NearestWord(const std::string& word, const std::vector<std::string>& known) {
  // Optimal string alignment distance: insertions, deletions, changes, swaps of neighbours.
  const auto distance = [](const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      for (std::size_t j = 1; j <= b.size(); ++j) {
        const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
        if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
    return d[a.size()][b.size()];
  };
  std::string nearest;
  std::size_t best = 0;
  for (const std::string& candidate : known) {
    const std::size_t edits = distance(word, candidate);
    if (nearest.empty() || edits < best) {
      nearest = candidate;
      best = edits;
    }
  }
  // Near enough: a few edits, fewer than half the letters (without the dashes), or the start
  // of a longer name.
  const std::size_t letters = word.size() - std::min(word.find_first_not_of('-'), word.size());
  if (!nearest.empty() && best <= 2 && best * 2 < letters) return nearest;
  std::string started;
  for (const std::string& candidate : known) {
    if (letters >= 3 && candidate.size() > word.size() && candidate.rfind(word, 0) == 0) {
      if (!started.empty()) return {};  // the start of several: none is the one
      started = candidate;
    }
  }
  return started;
}

}  // namespace velthorn
