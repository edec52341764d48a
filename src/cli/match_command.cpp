// velthorn-cli match (not built yet).
#include <cstdio>

#include "cli/commands.h"

namespace velthorn::cli {

int RunMatchCommand(const Arguments&) {
  std::fputs("velthorn-cli: the match command is not available yet\n", stderr);
  return 2;
}

}  // namespace velthorn::cli
