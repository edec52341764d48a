// posts and match in a build without an automation layer (Windows until the one over the
// system's IDispatch exists): they say so instead of running.
#include <cstdio>

#include "cli/commands.h"

namespace velthorn::cli {

namespace {
int Unavailable(const char* command) {
  std::fprintf(stderr, "velthorn-cli %s: not available in this build (no automation layer)\n", command);
  return 2;
}
}  // namespace

int RunPostsCommand(const Arguments&) { return Unavailable("posts"); }
int RunMatchCommand(const Arguments&) { return Unavailable("match"); }

}  // namespace velthorn::cli
