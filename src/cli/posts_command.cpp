// velthorn-cli posts (not built yet).
#include <cstdio>

#include "cli/commands.h"

namespace velthorn::cli {

int RunPostsCommand(const Arguments&) {
  std::fputs("velthorn-cli: the posts command is not available yet\n", stderr);
  return 2;
}

}  // namespace velthorn::cli
