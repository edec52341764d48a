// Runs velthorn-cli as a whole process for the command-line tests: arguments, standard
// input bytes in; exit status, standard output and standard error out.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct CliResult {
  int ExitStatus = -1;  // -1 when a signal ended it, or it was killed for running too long
  bool TimedOut = false;
  std::string Out;
  std::string Err;
};

// A run that has not ended within `limit` is killed: a test of something that must not
// block fails instead of hanging the suite.
CliResult RunCli(const std::vector<std::string>& arguments, const std::string& input = {},
                 std::chrono::seconds limit = std::chrono::seconds(120));

// The same with standard output on the descriptor given (a full device, a pipe that nobody
// reads); `Out` stays empty.
CliResult RunCliWritingTo(const std::vector<std::string>& arguments, int output,
                          std::chrono::seconds limit = std::chrono::seconds(120));

// A file in the test's temporary folder with these bytes; gives its path.
std::string WriteTemporaryFile(const std::string& name, const std::string& bytes);
