// A round prints before it saves and saves before it notifies, so a slow or hanging
// notification never costs what the round has learnt. A thread that failed keeps its
// remembered entry, so its posts are reported once it works again. The state file's lock is
// held from the reading of the state to its saving.
#include "watch/watch_round.h"

#include <cstdio>

#include "watch/interruption.h"
#include "watch/notify_command.h"
#include "watch/round_output.h"
#include "watch/shown_address.h"
#include "watch/side_by_side.h"

namespace velthorn::watch {

namespace {

void Print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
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
        Print(stderr, "velthorn-cli watch: " + problem + "\n");
        result.ExitStatus = 1;
        return result;
      case StateStore::Opening::Refused:
        Print(stderr, "velthorn-cli watch: " + problem + "\n");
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
  std::optional<std::vector<ThreadFetch>> fetches =
      FetchSideBySide(std::move(jobs), std::chrono::seconds(session.Options.MaxTimeSeconds), abandon);
  if (!fetches) {
    if (session.Store) session.Store->Close();
    result.Abandoned = true;
    return result;
  }

  std::vector<ThreadReport> reports;
  for (const ThreadFetch& fetch : *fetches) {
    ThreadReport report{fetch.Number, fetch.Address, fetch.LastPageAddress, {}, fetch.Error};
    if (fetch.Error.empty()) {
      const auto remembered = session.State.find(fetch.Address);
      report.Posts = NewPosts(session.Remembering && remembered != session.State.end() ? &remembered->second : nullptr,
                              fetch);
      session.State[fetch.Address] = EntryAfter(fetch);
      result.NewPosts += report.Posts.size();
    } else {
      ++result.FailedThreads;
    }
    reports.push_back(std::move(report));
  }

  const bool quietJson = session.Repeating && session.Options.Format == OutputFormat::Json && result.NewPosts == 0 &&
                         result.FailedThreads == 0;
  if (!quietJson) Print(stdout, FormatRound(session.Options.Format, reports));
  for (const ThreadReport& report : reports) {
    if (!report.Error.empty()) {
      Print(stderr, "velthorn-cli watch: thread " + std::to_string(report.Number) + ": " + report.Error + "\n");
    }
  }
  // A warning is told once a watch, not every round.
  for (const ThreadFetch& fetch : *fetches) {
    for (const std::string& warning : fetch.Warnings) {
      const std::string line = "velthorn-cli watch: thread " + std::to_string(fetch.Number) + ": warning: " + warning;
      if (session.Warned.insert(line).second) Print(stderr, line + "\n");
    }
  }
  result.ExitStatus = result.FailedThreads > 0 ? 1 : result.NewPosts > 0 ? 0 : 3;

  if (session.Store) {
    if (!session.Store->Save(session.State, problem)) {
      Print(stderr, "velthorn-cli watch: " + problem + "\n");
      result.ExitStatus = 2;
    }
    session.Store->Close();
  }
  if (session.Options.NotifyCommand && result.NewPosts > 0) {
    const std::string document =
        RoundDocument(reports).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    problem = RunNotifyCommand(*session.Options.NotifyCommand, document, result.NewPosts);
    if (!problem.empty()) Print(stderr, "velthorn-cli watch: the --notify command " + problem + "\n");
  }
  return result;
}

}  // namespace velthorn::watch
