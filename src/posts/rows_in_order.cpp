// One thread writes at a time, with the lock let go while it writes, so that the others go on
// making rows; a thread that hands over a part while another writes leaves it to that one.
#include "posts/rows_in_order.h"

#include <algorithm>
#include <utility>

namespace velthorn::posts {

RowsInOrder::RowsInOrder(std::FILE* out, std::size_t parts, bool holdUntilTheEnd, std::size_t ahead)
    : out_(out), hold_(holdUntilTheEnd), ahead_(ahead < 1 ? 1 : ahead), slots_(parts) {}

std::optional<RowBuffer> RowsInOrder::Start(std::size_t part) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Held rows wait for the end whatever their number. A thread too far ahead waits until the
  // writing has caught up half of the way, so that each wake-up lets it make several parts:
  // woken at every part written, threads waiting side by side took turns at the lock and
  // little else (under Wine, where each wait is a call to its server, 15 threads took ten
  // times as long as 4).
  if (!hold_ && part >= next_ + ahead_) {
    const std::size_t resumeAt = part + 1 - (ahead_ + 1) / 2;
    written_.wait(lock, [&] {
      if (failure_ || next_ >= resumeAt) return true;
      wakeAt_ = std::min(wakeAt_, resumeAt);
      return false;
    });
  }
  if (failure_) return std::nullopt;
  if (spare_.empty()) return RowBuffer();
  RowBuffer buffer = std::move(spare_.back());
  spare_.pop_back();
  return buffer;
}

void RowsInOrder::WriteEarly(std::size_t part, RowBuffer& rows) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (hold_ || writing_ || next_ != part) return;
  writing_ = true;
  lock.unlock();
  rows.WriteTo(out_);
  rows.Clear();
  lock.lock();
  writing_ = false;
}

void RowsInOrder::Done(std::size_t part, RowBuffer rows, std::size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  count_ += count;
  slots_[part].Rows = std::move(rows);
  if (hold_ || writing_) return;
  writing_ = true;
  WriteReady(lock);
  writing_ = false;
}

void RowsInOrder::WriteReady(std::unique_lock<std::mutex>& lock) {
  while (next_ < slots_.size() && slots_[next_].Rows) {
    RowBuffer rows = std::move(*slots_[next_].Rows);
    slots_[next_].Rows.reset();
    lock.unlock();
    rows.WriteTo(out_);
    rows.Clear();
    lock.lock();
    spare_.push_back(std::move(rows));
    if (++next_ >= wakeAt_) {
      wakeAt_ = static_cast<std::size_t>(-1);
      written_.notify_all();
    }
  }
}

void RowsInOrder::Failed(std::size_t part, std::u16string failure) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!failure_ || part < failure_->first) failure_ = std::make_pair(part, std::move(failure));
  written_.notify_all();
}

std::optional<std::u16string> RowsInOrder::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (failure_) return failure_->second;
  writing_ = true;
  WriteReady(lock);
  writing_ = false;
  return std::nullopt;
}

}  // namespace velthorn::posts
