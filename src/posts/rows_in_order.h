// The rows of a page's parts as the threads that make them hand them over, in any order,
// written to the file in page order: each part's rows as soon as every part before it has
// been written, or all of them at the end where the run may still fail part of the way (a
// run that fails writes no row). The buffers of written parts are handed out again.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "posts/row_buffer.h"

namespace velthorn::posts {

class RowsInOrder {
 public:
  // `ahead`: how many parts may be made beyond the first one not yet written, which bounds
  // the rows held while a slow part keeps the others waiting.
  RowsInOrder(std::FILE* out, std::size_t parts, bool holdUntilTheEnd, std::size_t ahead);

  // Waits until `part` may be made (see `ahead`), then gives a buffer to make its rows in: one
  // a written part left, or a new one. None once the run has failed.
  std::optional<RowBuffer> Start(std::size_t part);
  // The rows made so far of `part`, written at once where every part before it has been and
  // nothing is held (a part of many rows then holds only some of them); `rows` is emptied then.
  void WriteEarly(std::size_t part, RowBuffer& rows);
  // The rows of `part`, with how many there are; written once every part before it has been.
  void Done(std::size_t part, RowBuffer rows, std::size_t count);
  // `part` failed: the run ends, with that failure where it is the first in page order.
  void Failed(std::size_t part, std::u16string failure);

  // After every part: writes what is held, unless the run failed. The run's failure if it did.
  std::optional<std::u16string> Finish();
  std::size_t Count() const { return count_; }

 private:
  struct Slot {
    std::optional<RowBuffer> Rows;
  };
  // Writes every part that is next in order and done; called with the lock held, by one thread
  // at a time, which lets the lock go while it writes.
  void WriteReady(std::unique_lock<std::mutex>& lock);

  std::FILE* out_;
  bool hold_;
  std::size_t ahead_;
  std::mutex mutex_;
  std::condition_variable written_;
  std::vector<Slot> slots_;
  std::vector<RowBuffer> spare_;
  std::size_t next_ = 0;  // the first part not yet written
  bool writing_ = false;  // a thread is writing: the others leave their rows to it
  // The first part to be written at which a thread waiting in Start may go on.
  std::size_t wakeAt_ = static_cast<std::size_t>(-1);
  std::size_t count_ = 0;
  std::optional<std::pair<std::size_t, std::u16string>> failure_;
};

}  // namespace velthorn::posts
