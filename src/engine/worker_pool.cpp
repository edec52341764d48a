// One job at a time: the caller that finds the pool free publishes its job, wakes as many
// threads as it wants (starting those the pool does not have yet) and takes parts itself; each thread takes parts from the job's counter
// until none is left, then reports that it is done. Between jobs the pool's threads sleep on
// a condition, and the caller sleeps until the last of them is done: an idle pool takes no
// processor time (a thread that watched for the next job for a moment cost more than the
// moment saved, a page now being one job or a few), and the threads end with the program.
#include "engine/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <cstdint>
#include <thread>

namespace engine {

namespace {

class WorkerPool {
 public:
  // Never destroyed: its threads wait between jobs until the program ends, which never waits
  // for them (a window closed during a fetch ends the program at once).
  static WorkerPool& Get() {
    static WorkerPool* pool = new WorkerPool;
    return *pool;
  }

  // Starts threads up to `helpers`.
  void Prepare(unsigned helpers) {
    unsigned missing = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      missing = helpers > planned_ ? helpers - planned_ : 0;
      planned_ += missing;
    }
    if (missing > 0) Start(missing);
  }

  // False (nothing done) when the pool is serving another job.
  bool Run(std::size_t parts, unsigned helpers, const std::function<void(std::size_t)>& work) {
    std::unique_lock<std::mutex> busy(running_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    unsigned missing = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      missing = helpers > planned_ ? helpers - planned_ : 0;
      planned_ += missing;
      work_ = &work;
      parts_ = parts;
      next_.store(0, std::memory_order_relaxed);
      wanted_ = helpers;
      unfinished_.store(helpers, std::memory_order_relaxed);
      ++job_;
    }
    wake_.notify_all();
    if (missing > 0) Start(missing);
    TakeParts(work, parts);
    std::unique_lock<std::mutex> lock(mutex_);
    // Threads not woken (or not started) yet would find no part left: the job does not wait
    // for them.
    unfinished_.fetch_sub(wanted_, std::memory_order_acq_rel);
    wanted_ = 0;
    done_.wait(lock, [&] { return unfinished_.load(std::memory_order_acquire) == 0; });
    work_ = nullptr;
    return true;
  }

 private:
  // Starts `count` threads off the caller's path: the caller starts one, which starts the
  // others in two halves, each of which does the same, while the threads already there take
  // parts (under Wine a thread takes about 0.3 ms to start: eight started one after the other
  // held a 20 MB page up by a tenth of its time). Those that cannot be had are not counted.
  void Start(unsigned count) {
    try {
      std::thread([this, count] {
        const unsigned others = count - 1;
        if (others / 2 > 0) Start(others / 2);
        if (others - others / 2 > 0) Start(others - others / 2);
        Serve();
      }).detach();
    } catch (const std::system_error&) {
      // No more threads to be had: those there are share the parts.
      const std::lock_guard<std::mutex> lock(mutex_);
      planned_ -= count;
    }
  }

  void TakeParts(const std::function<void(std::size_t)>& work, std::size_t parts) {
    for (std::size_t part = next_.fetch_add(1); part < parts; part = next_.fetch_add(1)) work(part);
  }

  void Serve() {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return job_ != seen && wanted_ > 0; });
      seen = job_;
      --wanted_;
      const std::function<void(std::size_t)>& work = *work_;
      const std::size_t parts = parts_;
      lock.unlock();
      TakeParts(work, parts);
      lock.lock();
      if (unfinished_.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.notify_one();
    }
  }

  std::mutex running_;  // held by the caller whose job the pool serves
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  unsigned planned_ = 0;  // threads started, or being started
  std::uint64_t job_ = 0;
  unsigned wanted_ = 0;                      // threads still to join the current job
  std::atomic<unsigned> unfinished_{0};      // threads of the current job not yet done
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t parts_ = 0;
  std::atomic<std::size_t> next_{0};
};

}  // namespace

void PrepareThreads(unsigned threads) {
  if (threads > 1) WorkerPool::Get().Prepare(threads - 1);
}

void RunOnThreads(std::size_t parts, unsigned threads, const std::function<void(std::size_t)>& work) {
  if (parts == 0) return;
  const unsigned helpers = static_cast<unsigned>(std::min<std::size_t>(parts, std::max(threads, 1u)) - 1);
  if (helpers > 0 && WorkerPool::Get().Run(parts, helpers, work)) return;
  for (std::size_t part = 0; part < parts; ++part) work(part);
}

}  // namespace engine
