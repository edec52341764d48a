// A line at a time and flushed, so that lines of the threads and of a notification's own
// output never run into each other.
#include "watch/tell.h"

#include <cstdio>

#include "posts/safe_text.h"

namespace velthorn::watch {

void Tell(const std::string& message) {
  std::string line = "velthorn-cli watch: ";
  posts::AppendSafeText(line, message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace velthorn::watch
