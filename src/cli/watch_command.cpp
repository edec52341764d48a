// velthorn-cli watch (not built yet).
#include <cstdio>

#include "cli/commands.h"

namespace velthorn::cli {

int RunWatchCommand(const Arguments&) {
  std::fputs("velthorn-cli: the watch command is not available yet\n", stderr);
  return 2;
}

}  // namespace velthorn::cli
