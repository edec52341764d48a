// The command line of a Velthorn program or command, over CLI11, with the conventions every
// one of them keeps: --opt value and --opt=value, -- before arguments that look like options,
// a single-value option given twice refused, an unknown option answered with the nearest
// known one, a usage error told in one line followed by a pointer to --help, and --help and
// --version. Options are added to Options() where the command reads them, in one place each.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "runtime/command_line/command_line_output.h"

namespace velthorn {

// The version of both programs, from the one place it is set.
const char* ProgramVersion();

class CommandLine {
 public:
  // `program` as the user types it ("velthorn-cli watch"); `summary` says what it does and
  // `footer` what follows the options in the help (the exit statuses).
  CommandLine(std::string program, std::string summary, std::string footer = {});
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  CLI::App& Options() { return app_; }

  // Where the help, the version and usage errors go (by default the standard streams).
  void SetOutput(CommandLineOutput output) { output_ = output; }

  // Reads the arguments (without the program's and command's names) into the options. None:
  // go on and run. Otherwise the exit status to end with: 0 once --help or --version was
  // told (on standard output), 2 once a usage error was (on standard error).
  std::optional<int> Parse(const std::vector<std::string>& arguments);

  // Tells a usage error that the command found after parsing, as Parse tells its own; 2.
  int UsageError(const std::string& problem) const;

  std::string Help() const;
  const std::string& Program() const { return program_; }

 private:
  std::string ProblemOf(const CLI::Error& error) const;
  std::string ProblemOfLeftOver(const std::vector<std::string>& leftOver) const;
  std::optional<std::string> SwitchGivenTwice() const;

  std::string program_;
  CLI::App app_;
  CommandLineOutput output_ = PrintToStandardStreams;
};

// The one line of a usage error and the pointer to the help.
std::string UsageErrorText(const std::string& program, const std::string& problem);

// The usage error's text on standard error; gives 2.
int TellUsageError(const std::string& program, const std::string& problem);

// `status`, or a failure when what the program wrote to standard output did not all get there
// (a full disk, a closed pipe): the output is then not what the status would vouch for. The
// failure is said on standard error, after `program` ("velthorn-cli posts"), with the reason
// of the first write that failed.
int WithOutputChecked(const std::string& program, int status);

// The word of `known` nearest to `word` by edits (a letter added, dropped, changed or two
// swapped), when it is near enough to be what was meant; empty otherwise.
std::string NearestWord(const std::string& word, const std::vector<std::string>& known);

}  // namespace velthorn
