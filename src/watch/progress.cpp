// "\r" and the erase-to-end-of-line sequence every terminal of both platforms understands
// (Windows 10's console with its virtual terminal sequences).
#include "watch/progress.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#define VELTHORN_IS_TERMINAL(stream) (_isatty(_fileno(stream)) != 0)
#else
#include <unistd.h>
#define VELTHORN_IS_TERMINAL(stream) (isatty(fileno(stream)) != 0)
#endif

namespace velthorn::watch {

// Whether to draw is settled once, here; a round of a single thread draws nothing, even at a
// terminal.
Progress::Progress(std::size_t threads, bool wanted)
    : threads_(threads), drawing_(wanted && threads > 1 && VELTHORN_IS_TERMINAL(stderr)) {}

Progress::~Progress() { Clear(); }

void Progress::Done(std::size_t pages) {
  ++done_;
  pages_ += pages;
  // The counts are kept even when nothing is drawn. The last thread draws no line: of 3 threads,
  // only the first two do.
  if (!drawing_ || done_ >= threads_) return;
  const std::string line = "\rvelthorn-cli watch: " + std::to_string(done_) + "/" + std::to_string(threads_) +
                           " threads done, " + std::to_string(pages_) + (pages_ == 1 ? " page" : " pages") +
                           " read\x1b[K";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Clear() {
  // With no line shown nothing is written, so a file or a pipe on standard error gets no escape
  // sequences.
  if (!shown_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace velthorn::watch
