// Runs velthorn-cli as a whole process for the command-line tests: arguments, standard
// input bytes in; exit status, standard output and standard error out.
#pragma once

#include <string>
#include <vector>

struct CliResult {
  int ExitStatus = -1;
  std::string Out;
  std::string Err;
};

CliResult RunCli(const std::vector<std::string>& arguments, const std::string& input = {});

// A file in the test's temporary folder with these bytes; gives its path.
std::string WriteTemporaryFile(const std::string& name, const std::string& bytes);
