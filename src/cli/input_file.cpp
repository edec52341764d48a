// A named input goes through the one whole-file reader. The user named it on purpose, so a
// pipe given by name (posts <(curl ...), --password-file <(pass ...)) is read to its end.
#include "cli/input_file.h"

namespace velthorn::cli {

bool ReadInput(const std::string& name, std::size_t maxBytes, WholeFile& input, std::string& problem) {
  if (name == "-") return input.ReadStandardInput(maxBytes, problem);
  return input.Read(PathFromUtf8(name), maxBytes, problem, Opening::FileOrStream);
}

}  // namespace velthorn::cli
