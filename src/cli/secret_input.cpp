// A file is read whole, within its bound, as every input of the command line is.
#include "cli/secret_input.h"

#include <algorithm>
#include <cstdlib>

#include "cli/input_file.h"

namespace velthorn::cli {

// Obtains secrets from a file or the environment. The password reader fetches its text through the
// bounded file reader above it, so both tell a failure in the same words.
bool ReadNamedFile(const std::string& option, const std::string& name, std::size_t limit, std::string& text,
                   std::string& problem) {
  WholeFile file;
  std::string reason;
  if (!ReadInput(name, limit, file, reason)) {
    problem = "cannot read " + option + " '" + name + "': " + reason;
    return false;
  }
  text = std::string(file.Bytes());
  return true;
}

bool ReadPasswordFile(const std::string& option, const std::string& name, std::string& password,
                      std::string& problem) {
  if (!ReadNamedFile(option, name, kSmallFileBytes, password, problem)) return false;
  // With no newline, find gives npos and min keeps the whole text. "ab\r\ncd" becomes "ab\r" here
  // and "ab" after the next line.
  password.resize(std::min(password.find('\n'), password.size()));
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return true;
}

const char* FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace velthorn::cli
