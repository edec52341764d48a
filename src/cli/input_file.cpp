// A named input goes through the one whole-file reader, so a FIFO or a device is refused at
// once; a pipe is read through "-".
#include "cli/input_file.h"

namespace velthorn::cli {

bool ReadInput(const std::string& name, std::size_t maxBytes, WholeFile& input, std::string& problem) {
  if (name == "-") return input.ReadStandardInput(maxBytes, problem);
  return input.Read(PathFromUtf8(name), maxBytes, problem);
}

}  // namespace velthorn::cli
