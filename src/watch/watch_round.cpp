// A round prints before it saves and saves before it notifies, so a slow or hanging
// notification never costs what the round has learnt. A thread that failed keeps its
// remembered entry, so its posts are reported once it works again. The state file's lock is
// held from the reading of the state to its saving.
#include "watch/watch_round.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

#include "watch/atom_feed.h"
#include "watch/interruption.h"
#include "watch/notify_command.h"
#include "watch/round_output.h"
#include "watch/shown_address.h"
#include "watch/side_by_side.h"
#include "watch/tell.h"

namespace velthorn::watch {

namespace {

// What --notify-failure is told of a thread: "failing" once an outage, "working" when it ends.
nlohmann::ordered_json FailureAlert(const ThreadFetch& fetch, const char* state, long long failedRounds) {
  return {{"thread", fetch.Number}, {"address", fetch.Address}, {"state", state}, {"failedRounds", failedRounds},
          {"error", fetch.Error.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(fetch.Error)}};
}

// The address of the page each reported post stands on. The posts are those of the pages in
// page order, some left out (known before, or filtered), so one walk over the pages finds them.
std::vector<std::string> PagesOfPosts(const ThreadFetch& fetch, const std::vector<Post>& posts) {
  std::vector<std::string> pages;
  auto page = fetch.Pages.begin();
  std::size_t index = 0;  // the next post of *page to look at
  for (const Post& post : posts) {
    while (page != fetch.Pages.end() && (index == page->Posts.size() || page->Posts[index] != post)) {
      if (index == page->Posts.size()) {
        ++page;
        index = 0;
      } else {
        ++index;
      }
    }
    if (page == fetch.Pages.end()) {
      pages.push_back(fetch.LastPageAddress);
      continue;
    }
    pages.push_back(page->Address);
    ++index;
  }
  return pages;
}

// The round's new posts into the feed, one entry each, named by their thread and identity and
// linking to the page the post stands on.
bool UpdateFeed(const WatchOptions& options, const std::vector<ThreadFetch>& fetches,
                const std::vector<ThreadReport>& reports, std::string& problem) {
  const std::string now = FeedTime(std::chrono::system_clock::now());
  std::vector<FeedEntry> entries;
  for (std::size_t thread = 0; thread < reports.size(); ++thread) {
    const ThreadReport& report = reports[thread];
    const std::vector<std::string> pages = PagesOfPosts(fetches[thread], report.Posts);
    for (std::size_t index = 0; index < report.Posts.size(); ++index) {
      const Post& post = report.Posts[index];
      const PostCells& cells = post.Cells;
      entries.push_back({FeedEntryId(report.Address, post.Id),
                         FeedEntryTitle(report.Title.empty() ? report.Address : report.Title, cells[1]), pages[index],
                         now, cells[1],
                         cells[2] + "\n\n" + cells[0] + " " + cells[3]});
    }
  }
  return AddToFeedFile(*options.FeedFile, entries, static_cast<std::size_t>(options.FeedEntries), now, problem);
}

}  // namespace

RoundResult RunRound(WatchSession& session, const std::function<bool()>& abandon) {
  RoundResult result;
  std::string problem;
  if (session.Store) {
    // A run that shares the file waits as long as a thread may take.
    const auto wait = std::chrono::seconds(session.Options.MaxTimeSeconds);
    switch (session.Store->Open(session.State, wait, problem)) {
      case StateStore::Opening::Ready: break;
      case StateStore::Opening::Busy:
        if (Interrupted()) {
          result.Abandoned = true;
          return result;
        }
        Tell(problem);
        result.ExitStatus = 1;
        return result;
      case StateStore::Opening::Refused:
        Tell(problem);
        result.ExitStatus = 2;
        result.StateRefused = true;
        return result;
    }
  }

  std::vector<FetchJob> jobs;
  for (const WatchedThread& thread : session.Threads) {
    const auto remembered = session.State.find(ShownAddressOf(thread.Address));
    jobs.push_back({thread, session.Remembering && remembered != session.State.end() ? remembered->second.LastPage
                                                                                     : std::nullopt});
  }
  const FetchLimits limits{std::chrono::seconds(session.Options.MaxTimeSeconds), session.Options.MaxPagesPerRound,
                           session.Options.RequestsPerHost, session.Options.FirstPageLimits};
  std::optional<std::vector<ThreadFetch>> fetches = FetchSideBySide(std::move(jobs), limits, abandon);
  if (!fetches) {
    if (session.Store) session.Store->Close();
    result.Abandoned = true;
    return result;
  }

  // What the round learnt goes into the state only once its posts are out.
  std::vector<ThreadReport> reports;
  std::vector<std::pair<std::string, ThreadEntry>> learnt;
  nlohmann::ordered_json alerts = nlohmann::ordered_json::array();
  for (const ThreadFetch& fetch : *fetches) {
    ThreadReport report{fetch.Number, fetch.Address, fetch.LastPageAddress, {}, fetch.Error, fetch.Title};
    const auto remembered = session.State.find(fetch.Address);
    const ThreadEntry* before = remembered != session.State.end() ? &remembered->second : nullptr;
    ThreadEntry after = before != nullptr ? *before : ThreadEntry();
    bool changed = false;
    // A thread that failed part of the way keeps the pages it read before.
    if (!fetch.Pages.empty()) {
      report.Posts = NewPosts(session.Remembering ? before : nullptr, fetch);
      ThreadEntry read = EntryAfter(fetch);
      read.FailedRounds = after.FailedRounds;
      read.FailureAlerted = after.FailureAlerted;
      after = std::move(read);
      changed = true;
      if (session.Filter.Any()) {
        std::erase_if(report.Posts, [&](const Post& post) { return !PassesFilter(session.Filter, post.Cells); });
      }
      result.NewPosts += report.Posts.size();
    }
    if (fetch.Error.empty()) {
      if (session.Options.NotifyFailureCommand && after.FailureAlerted) {
        alerts.push_back(FailureAlert(fetch, "working", after.FailedRounds));
      }
      after.FailedRounds = 0;
      after.FailureAlerted = false;
    } else {
      ++result.FailedThreads;
      if (session.Options.NotifyFailureCommand) {
        if (after.FailedRounds < std::numeric_limits<long long>::max()) ++after.FailedRounds;
        if (!after.FailureAlerted && after.FailedRounds >= session.Options.FailuresBeforeAlert) {
          after.FailureAlerted = true;
          alerts.push_back(FailureAlert(fetch, "failing", after.FailedRounds));
        }
        changed = true;
      }
    }
    if (changed) learnt.emplace_back(fetch.Address, std::move(after));
    reports.push_back(std::move(report));
  }

  const bool quietJson = session.Repeating && session.Options.Format == OutputFormat::Json && result.NewPosts == 0 &&
                         result.FailedThreads == 0;
  errno = 0;
  const int writeError = quietJson ? 0
                                   : WriteRound(stdout, session.Options.Format, reports,
                                                session.Repeating ? JsonLayout::Line : JsonLayout::Document);
  const bool written = writeError == 0;
  for (const ThreadReport& report : reports) {
    if (!report.Error.empty()) {
      Tell("thread " + std::to_string(report.Number) + ": " + report.Error);
    }
  }
  // A warning is told once a watch, not every round.
  for (const ThreadFetch& fetch : *fetches) {
    for (const std::string& warning : fetch.Warnings) {
      const std::string line = "thread " + std::to_string(fetch.Number) + ": warning: " + warning;
      if (session.Warned.insert(line).second) Tell(line);
    }
  }
  result.ExitStatus = result.FailedThreads > 0 ? 1 : result.NewPosts > 0 ? 0 : 3;
  // The feed is output too: posts it could not take come again next round, as those that
  // could not be written do.
  bool recorded = written;
  if (written && session.Options.FeedFile && result.NewPosts > 0 &&
      !UpdateFeed(session.Options, *fetches, reports, problem)) {
    Tell(problem + "; the round's posts are reported again next round");
    recorded = false;
    result.ExitStatus = 1;
  }
  if (recorded) {
    for (auto& [address, entry] : learnt) session.State[address] = std::move(entry);
  } else if (!written) {
    // Nothing of the round is kept: its posts come again next round.
    Tell(std::string("cannot write the posts: ") + std::strerror(writeError) + "; they are reported again next round");
    std::clearerr(stdout);
    result.ExitStatus = 1;
  }

  if (session.Cookies && session.Options.CookieJarFile &&
      !session.Cookies->Save(*session.Options.CookieJarFile, problem)) {
    Tell("the cookie jar " + *session.Options.CookieJarFile + ": " + problem);
  }
  if (session.Store) {
    if (!session.Store->Save(session.State, problem)) {
      Tell(problem);
      result.ExitStatus = 2;
    }
    session.Store->Close();
  }
  if (recorded && session.Options.NotifyCommand && result.NewPosts > 0) {
    const std::string document =
        RoundDocument(reports).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    problem = RunNotifyCommand(*session.Options.NotifyCommand, document, result.NewPosts,
                               std::chrono::seconds(session.Options.NotifyTimeoutSeconds));
    if (!problem.empty()) Tell("the --notify command " + problem);
  }
  if (recorded && !alerts.empty()) {
    const std::size_t count = alerts.size();
    const nlohmann::ordered_json document = {{"alerts", std::move(alerts)}};
    problem = RunNotifyCommand(*session.Options.NotifyFailureCommand,
                               document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
                               count, std::chrono::seconds(session.Options.NotifyTimeoutSeconds));
    if (!problem.empty()) Tell("the --notify-failure command " + problem);
  }
  return result;
}

}  // namespace velthorn::watch
