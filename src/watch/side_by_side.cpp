// A small pool of threads takes the jobs in turn. Everything they touch is owned jointly
// with them, so that the waiting side may give up and go away first.
#include "watch/side_by_side.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "http/request_limits.h"

namespace velthorn::watch {

namespace {

struct Round {
  std::vector<FetchJob> Jobs;
  std::vector<ThreadFetch> Fetches;
  std::chrono::seconds MaxTime{};
  std::atomic<std::size_t> NextJob{0};
  std::mutex Mutex;
  std::condition_variable JobDone;
  std::size_t JobsDone = 0;  // guarded by Mutex
};

void TakeJobs(const std::shared_ptr<Round>& round) {
  for (std::size_t job = round->NextJob++; job < round->Jobs.size(); job = round->NextJob++) {
    ThreadFetch fetch;
    {
      // All of the thread's downloads, the first page's included, share its time limit.
      const ScopedRequestDeadline deadline(round->MaxTime);
      fetch = FetchThread(round->Jobs[job].Thread, round->Jobs[job].PreviousLastPage);
    }
    const std::lock_guard<std::mutex> lock(round->Mutex);
    round->Fetches[job] = std::move(fetch);
    ++round->JobsDone;
    round->JobDone.notify_all();
  }
}

}  // namespace

std::optional<std::vector<ThreadFetch>> FetchSideBySide(std::vector<FetchJob> jobs, std::chrono::seconds maxTime,
                                                        const std::function<bool()>& abandon) {
  auto round = std::make_shared<Round>();
  round->Jobs = std::move(jobs);
  round->Fetches.resize(round->Jobs.size());
  round->MaxTime = maxTime;

  std::vector<std::thread> workers;
  const std::size_t wanted = std::min(round->Jobs.size(), kMaxFetchesAtOnce);
  try {
    while (workers.size() < wanted) workers.emplace_back([round] { TakeJobs(round); });
  } catch (const std::system_error&) {
    // No more threads to be had: those that started share the jobs, or this one does them all.
    if (workers.empty()) TakeJobs(round);
  }

  std::unique_lock<std::mutex> lock(round->Mutex);
  while (round->JobsDone < round->Jobs.size()) {
    round->JobDone.wait_for(lock, std::chrono::milliseconds(100));
    if (abandon && abandon()) {
      lock.unlock();
      for (std::thread& worker : workers) worker.detach();
      return std::nullopt;
    }
  }
  lock.unlock();
  for (std::thread& worker : workers) worker.join();
  return std::move(round->Fetches);
}

}  // namespace velthorn::watch
