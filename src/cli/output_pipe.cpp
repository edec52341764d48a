// Linux lets any program grow a pipe it holds up to /proc/sys/fs/pipe-max-size; the buffer
// belongs to the pipe, so its reader gains from it too.
#include "cli/output_pipe.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velthorn::cli {

void WidenOutputPipe() {
#ifdef __linux__
  constexpr int kPipeBytes = 1 << 20;
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)) {
    static_cast<void>(::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeBytes));
  }
#endif
}

}  // namespace velthorn::cli
