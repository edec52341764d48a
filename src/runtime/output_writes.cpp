// The first reason wins: later writes to a stream that failed fail for the same reason or
// for having failed before.
#include "runtime/output_writes.h"

#include <atomic>
#include <cerrno>

namespace velthorn {

namespace {

std::atomic<int> standardOutputFailure{0};

}  // namespace

bool WriteOutput(std::FILE* out, std::string_view bytes) {
  if (bytes.empty()) return true;
  errno = 0;
  // A buffered write may take every byte and still have failed to pass the buffer on.
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && !std::ferror(out)) return true;
  if (out == stdout) {
    int none = 0;
    standardOutputFailure.compare_exchange_strong(none, errno != 0 ? errno : EIO);
  }
  return false;
}

int StandardOutputFailure() { return standardOutputFailure.load(); }

}  // namespace velthorn
