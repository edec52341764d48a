// A round's progress for a person at a terminal: one line on standard error, threads done of
// all and pages read, drawn over itself and gone at the end. Nothing where standard error is
// no terminal (a file, cron's mail, a pipe).
#pragma once

#include <cstddef>

namespace velthorn::watch {

class Progress {
 public:
  // `wanted` false: nothing is ever drawn.
  Progress(std::size_t threads, bool wanted);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // One more thread done, that read this many pages; the line drawn again.
  void Done(std::size_t pages);
  // The line taken away, so that a message can stand where it was.
  void Clear();

 private:
  std::size_t threads_;
  std::size_t done_ = 0;
  std::size_t pages_ = 0;
  bool shown_ = false;
  bool drawing_;
};

}  // namespace velthorn::watch
