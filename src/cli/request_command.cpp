// velthorn-cli request (not built yet).
#include <cstdio>

#include "cli/commands.h"

namespace velthorn::cli {

int RunRequestCommand(const Arguments&) {
  std::fputs("velthorn-cli: the request command is not available yet\n", stderr);
  return 2;
}

}  // namespace velthorn::cli
