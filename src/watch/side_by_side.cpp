// The jobs are grouped by host; each host gets up to its limit of threads, which take that
// host's jobs in turn, so every host is fetched at once. Everything the threads touch is
// owned jointly with them, so that the waiting side may give up and go away first.
#include "watch/side_by_side.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "http/request_limits.h"
#include "http/request_session.h"
#include "text/utf8.h"
#include "watch/host_turns.h"
#include "watch/shown_address.h"
#include "winapi/com/com_apartment.h"

namespace velthorn::watch {

namespace {

struct HostJobs {
  explicit HostJobs(std::chrono::milliseconds delay) : Turns(delay) {}
  std::vector<std::size_t> Jobs;  // indexes into Round::Jobs, in job order
  std::atomic<std::size_t> Next{0};
  HostTurns Turns;
  std::unique_ptr<RequestSession> Session;  // with watch's route
  std::optional<FetchRoute> Route;          // watch's, with the forum's proxy, session and turns
  std::mutex Mutex;
  std::optional<ThreadFetch> Limited;  // guarded by Mutex: the fetch the forum answered 429 or 503
};

// A thread its forum asked to wait for, before it was asked.
ThreadFetch DeferredFetch(const FetchJob& job, const ThreadFetch& limited) {
  ThreadFetch fetch;
  fetch.Number = job.Thread.Number;
  fetch.Address = ShownAddressOf(job.Thread.Address);
  fetch.Key = KeptAddressOf(job.Thread.Address);
  fetch.Deferred = true;
  fetch.WaitSeconds = limited.WaitSeconds;
  return fetch;
}

struct Round {
  std::vector<FetchJob> Jobs;
  std::vector<ThreadFetch> Fetches;
  FetchLimits Limits;
  std::vector<std::unique_ptr<HostJobs>> Hosts;
  std::mutex Mutex;
  std::condition_variable JobDone;
  std::size_t JobsDone = 0;  // guarded by Mutex
  std::vector<std::size_t> Finished;  // the jobs done and not yet handed over, guarded by Mutex
};

// The forum's route with what the thread asks in its own way: a proxy of its own goes
// without the forum's session, which goes through the forum's proxy.
std::optional<FetchRoute> ThreadsRoute(const std::optional<FetchRoute>& forums, const ThreadRoute& own) {
  if (!forums) return std::nullopt;
  FetchRoute route = *forums;
  if (own.Delay) route.Delay = own.Delay;
  if (own.UserAgent) route.UserAgent = *own.UserAgent;
  if (own.Proxy) {
    route.Proxy = *own.Proxy;
    route.Session = nullptr;
  }
  return route;
}

void TakeJobs(const std::shared_ptr<Round>& round, HostJobs& host) {
  for (std::size_t next = host.Next++; next < host.Jobs.size(); next = host.Next++) {
    const std::size_t job = host.Jobs[next];
    const FetchJob& asked = round->Jobs[job];
    std::optional<ThreadFetch> limited;
    {
      const std::lock_guard<std::mutex> lock(host.Mutex);
      limited = host.Limited;
    }
    // All of the thread's downloads, the first page's included, share its time limit.
    const RequestDeadline deadline = RequestClock::now() + round->Limits.MaxTime;
    const std::optional<FetchRoute> route = ThreadsRoute(host.Route, asked.Route);
    ThreadFetch fetch = limited ? DeferredFetch(asked, *limited)
                                : FetchThread(asked.Thread, asked.PreviousLastPage, round->Limits.MaxPages, deadline,
                                              round->Limits.FirstPage, asked.RecordedLayout,
                                              {.Route = route ? &*route : nullptr,
                                               .Known = asked.Known ? &*asked.Known : nullptr});
    if (fetch.Limited) {
      const std::lock_guard<std::mutex> lock(host.Mutex);
      if (!host.Limited) host.Limited = fetch;
    }
    const std::lock_guard<std::mutex> lock(round->Mutex);
    round->Fetches[job] = std::move(fetch);
    round->Finished.push_back(job);
    ++round->JobsDone;
    round->JobDone.notify_all();
  }
}

}  // namespace

std::optional<std::vector<ThreadFetch>> FetchSideBySide(std::vector<FetchJob> jobs, const FetchLimits& limits,
                                                        const std::function<bool()>& abandon, const FetchDone& done) {
  auto round = std::make_shared<Round>();
  round->Jobs = std::move(jobs);
  round->Fetches.resize(round->Jobs.size());
  round->Limits = limits;
  std::map<std::string, HostJobs*> byHost;
  for (std::size_t job = 0; job < round->Jobs.size(); ++job) {
    HostJobs*& host = byHost[HostOf(ShownAddressOf(round->Jobs[job].Thread.Address))];
    if (host == nullptr) {
      host = round->Hosts.emplace_back(std::make_unique<HostJobs>(limits.Delay)).get();
      if (limits.Route) {
        host->Route = limits.Route;
        const std::string address = ShownAddressOf(round->Jobs[job].Thread.Address);
        if (limits.ProxyOf) host->Route->Proxy = limits.ProxyOf(address);
        // Proxied, every scheme goes through the proxy; the session keeps the forum's
        // connections for the round.
        host->Session = std::make_unique<RequestSession>(TextFromUtf8(host->Route->Proxy.Address), true);
        host->Route->Session = host->Session.get();
        host->Route->Turns = &host->Turns;
      }
    }
    host->Jobs.push_back(job);
  }

  std::vector<std::thread> workers;
  std::vector<HostJobs*> withoutWorker;
  for (const std::unique_ptr<HostJobs>& host : round->Hosts) {
    const std::size_t wanted = std::min<std::size_t>(host->Jobs.size(), std::max(limits.RequestsPerHost, 1));
    std::size_t started = 0;
    try {
      for (; started < wanted; ++started) {
        workers.emplace_back([round, &host = *host] {
          // As velthorn-cli's own thread: the requests' and patterns' objects initialise COM
          // in no apartment of their own.
          const com::MultiThreadedApartment apartment;
          TakeJobs(round, host);
        });
      }
    } catch (const std::system_error&) {
      // No more threads to be had: those that started share the host's jobs.
    }
    if (started == 0) withoutWorker.push_back(host.get());
  }
  // Hosts that got no thread at all are fetched here, one after another.
  for (HostJobs* host : withoutWorker) TakeJobs(round, *host);

  std::unique_lock<std::mutex> lock(round->Mutex);
  std::size_t handedOver = 0;
  // Each fetch done is handed over at once, outside the lock: its worker is through with it.
  const auto handOver = [&] {
    while (!round->Finished.empty()) {
      const std::vector<std::size_t> finished = std::exchange(round->Finished, {});
      lock.unlock();
      for (const std::size_t job : finished) {
        if (done) done(job, round->Fetches[job]);
        ++handedOver;
      }
      lock.lock();
    }
  };
  while (handOver(), handedOver < round->Jobs.size()) {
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
