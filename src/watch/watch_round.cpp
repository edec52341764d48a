// A round prints before it saves and saves before it notifies, so a slow or hanging
// notification never costs what the round has learnt. A thread that failed keeps its
// remembered entry, so its posts are reported once it works again. The state file's lock is
// held from the reading of the state to its saving.
#include "watch/watch_round.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "watch/atom_feed.h"
#include "watch/interruption.h"
#include "watch/notify_command.h"
#include "watch/progress.h"
#include "watch/proxy_choice.h"
#include "watch/retry_after.h"
#include "watch/round_output.h"
#include "watch/shown_address.h"
#include "watch/side_by_side.h"
#include "watch/tell.h"
#include "watch/unnotified_posts.h"

namespace velthorn::watch {

namespace {

// What --notify-failure is told of a thread: "failing" once an outage, "working" when it ends.
nlohmann::ordered_json FailureAlert(const WatchedThread& thread, const ThreadFetch& fetch, const char* state,
                                    long long failedRounds) {
  const nlohmann::ordered_json name =
      thread.Name.empty() ? nlohmann::ordered_json(thread.Number) : nlohmann::ordered_json(thread.Name);
  return {{"thread", name}, {"address", fetch.Address}, {"state", state}, {"failedRounds", failedRounds},
          {"error", fetch.Error.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(fetch.Error)}};
}

// What a round found: for each thread of the session, in its order, the posts to report (with
// the pages they stand on) and its failure; the entries it learnt (kept once its posts are out)
// and the alerts of --notify-failure.
struct RoundFindings {
  std::vector<ThreadReport> Reports;
  std::vector<std::pair<std::string, ThreadEntry>> Learnt;
  nlohmann::ordered_json Alerts = nlohmann::ordered_json::array();
};

// A feed entry's thread: its name, else its last page's title, else its address.
const std::string& FeedTitleOf(const ThreadReport& report) {
  return !report.Name.empty() ? report.Name : report.Title.empty() ? report.Key : report.Title;
}

// The round's new posts into the feed, one entry each, named by their thread and identity and
// linking to the page the post stands on; only the newest the feed keeps are made.
bool UpdateFeed(const WatchOptions& options, const RoundFindings& findings, std::string& problem) {
  const std::string now = FeedTime(std::chrono::system_clock::now());
  std::vector<FeedEntry> entries;
  std::size_t skipped = 0;
  std::size_t all = 0;
  for (const ThreadReport& report : findings.Reports) all += report.Posts.size();
  for (std::size_t thread = 0; thread < findings.Reports.size(); ++thread) {
    const ThreadReport& report = findings.Reports[thread];
    for (std::size_t index = 0; index < report.Posts.size(); ++index) {
      // The entries go in oldest first and the feed keeps the newest: the older ones never stay.
      if (all - skipped > static_cast<std::size_t>(options.FeedEntries)) {
        ++skipped;
        continue;
      }
      const posts::Post& post = report.Posts[index];
      const posts::PostCells& cells = post.Cells;
      entries.push_back({FeedEntryId(report.Key, KeptId(post.Id)),
                         FeedEntryTitle(FeedTitleOf(report), cells[1]),
                         report.Pages[index].Address, now, cells[1],
                         cells[2] + "\n\n" + cells[0] + " " + cells[3]});
    }
  }
  return AddToFeedFile(*options.FeedFile, entries, static_cast<std::size_t>(options.FeedEntries), now, problem,
                       std::chrono::seconds(options.MaxTimeSeconds));
}

// The state read under its lock; a result to end the round with when it cannot be.
std::optional<RoundResult> OpenState(WatchSession& session) {
  if (!session.Store) return std::nullopt;
  RoundResult result;
  std::string problem;
  // A run that shares the file waits as long as a thread may take.
  const auto wait = std::chrono::seconds(session.Options.MaxTimeSeconds);
  switch (session.Store->Open(session.State, wait, problem)) {
    case StateStore::Opening::Ready: return std::nullopt;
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
  return std::nullopt;
}

// Every thread fetched side by side, each from the last page it was seen on; none when
// `abandon` said to stop.
long long SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The threads whose round is due: all but those with `every` of their own whose last round,
// as remembered, was less than that long ago, and those whose forum asked to wait until a time
// still to come.
std::vector<std::size_t> ThreadsDue(const WatchSession& session) {
  std::vector<std::size_t> due;
  const long long now = SecondsNow();
  for (std::size_t index = 0; index < session.Threads.size(); ++index) {
    const WatchedThread& thread = session.Threads[index];
    const auto remembered = session.State.find(KeptAddressOf(thread.Address));
    const bool recent = thread.EverySeconds && session.Remembering && remembered != session.State.end() &&
                        remembered->second.LastRound > 0 && now - remembered->second.LastRound < *thread.EverySeconds;
    const bool waiting = remembered != session.State.end() && remembered->second.Terms->RetryAt > now;
    if (!recent && !waiting) due.push_back(index);
  }
  return due;
}

// Watch's own way of asking, as the options say.
FetchLimits LimitsOf(const WatchOptions& options) {
  FetchLimits limits{std::chrono::seconds(options.MaxTimeSeconds), options.MaxPagesPerRound, options.RequestsPerHost,
                     options.FirstPageLimits};
  limits.Route = FetchRoute{.UserAgent = options.UserAgent, .HeaderLines = options.HeaderLines};
  limits.ProxyOf = [proxies = options.Proxies](const std::string& address) { return ProxyFor(proxies, address); };
  limits.Delay = std::chrono::milliseconds(static_cast<long long>(options.DelaySeconds * 1000));
  return limits;
}

std::optional<std::vector<ThreadFetch>> FetchThreads(const WatchSession& session, const std::vector<std::size_t>& due,
                                                     const std::function<bool()>& abandon, const FetchDone& done) {
  std::vector<FetchJob> jobs;
  for (const std::size_t index : due) {
    const WatchedThread& thread = session.Threads[index];
    const auto remembered = session.State.find(KeptAddressOf(thread.Address));
    const bool known = session.Remembering && remembered != session.State.end();
    FetchJob& job = jobs.emplace_back();
    job.Thread = thread;
    job.Route = thread.Route;
    if (!known) continue;
    const ThreadEntry& entry = remembered->second;
    job.PreviousLastPage = entry.LastPage;
    if (entry.Layout != 0) job.RecordedLayout = posts::BuiltInLayoutOfNumber(entry.Layout)->Name;
    const ForumTerms& terms = *entry.Terms;
    job.Known = KnownPage{entry.LastPageAddress, entry.LastPage, {terms.ETag, terms.LastModified}, terms.PagerThere};
  }
  return FetchSideBySide(std::move(jobs), LimitsOf(session.Options), abandon, done);
}

// A forum's 429 or 503 into the thread's entry: the thread waits; once it has waited, the
// same answer again is a failure of the round.
void TakeForumsWait(ThreadFetch& fetch, ThreadEntry& after) {
  const long long now = SecondsNow();
  if (fetch.Deferred) {
    // Not asked: left alone since another thread of its forum was told to wait.
    if (fetch.WaitSeconds && after.Terms->RetryAt <= now) {
      after.Terms.Edit().RetryAt = now + WaitAfterLimit(fetch.WaitSeconds, 1);
    }
    return;
  }
  ForumTerms& terms = after.Terms.Edit();
  const bool waitedBefore = terms.RetryAt != 0;
  if (terms.LimitedRounds < std::numeric_limits<long long>::max()) ++terms.LimitedRounds;
  const long long wait = WaitAfterLimit(fetch.WaitSeconds, terms.LimitedRounds);
  terms.RetryAt = now + wait;
  const std::string said = "the forum answered " + std::string(fetch.LimitedStatus) + " (asked to wait)";
  const std::string until = "the thread is not asked again for " + std::to_string(wait) + " seconds";
  if (waitedBefore) {
    fetch.Error = fetch.Address + ": " + said + " again after the wait; " + until;
  } else {
    fetch.Warnings.push_back(said + ": " + until);
  }
}

// A thread's failed rounds counted in `after`, and the alert that starts or ends an outage.
bool CountFailure(const WatchOptions& options, const WatchedThread& thread, const ThreadFetch& fetch,
                  ThreadEntry& after, nlohmann::ordered_json& alerts) {
  if (fetch.Error.empty()) {
    if (options.NotifyFailureCommand && after.FailureAlerted) {
      alerts.push_back(FailureAlert(thread, fetch, "working", after.FailedRounds));
    }
    after.FailedRounds = 0;
    after.FailureAlerted = false;
    return false;
  }
  if (!options.NotifyFailureCommand) return false;
  if (after.FailedRounds < std::numeric_limits<long long>::max()) ++after.FailedRounds;
  if (!after.FailureAlerted && after.FailedRounds >= options.FailuresBeforeAlert) {
    after.FailureAlerted = true;
    alerts.push_back(FailureAlert(thread, fetch, "failing", after.FailedRounds));
  }
  return true;
}

// The captions of the columns of the layout the thread's pages were read with.
posts::ColumnNames ColumnsOf(const WatchedThread& thread, const ThreadFetch& fetch) {
  if (thread.PageLayout) return thread.PageLayout->Columns;
  const posts::Layout* chosen = posts::BuiltInLayout(fetch.Layout.empty() ? posts::kDefaultLayoutName : fetch.Layout);
  return chosen != nullptr ? chosen->Columns : posts::BuiltInLayout(posts::kDefaultLayoutName)->Columns;
}

// The warnings of a thread's round as its entry keeps them, a line each.
std::string WarningLines(const ThreadFetch& fetch) {
  std::string lines;
  for (const std::string& warning : fetch.Warnings) lines += (lines.empty() ? "" : "\n") + warning;
  return lines;
}

// Thread `thread`'s new posts are moved from its fetch into the findings.
void FindThread(const WatchSession& session, std::size_t thread, ThreadFetch& fetch, RoundResult& result,
                RoundFindings& findings) {
  const PostFilter& filter = session.Filters[thread];
  ThreadReport report{fetch.Number, fetch.Address, fetch.LastPageAddress, {}, fetch.Error, fetch.Title, fetch.Key,
                      session.Threads[thread].Name, ColumnsOf(session.Threads[thread], fetch)};
  const auto remembered = session.State.find(fetch.Key);
  const ThreadEntry* before = remembered != session.State.end() ? &remembered->second : nullptr;
  ThreadEntry after = before != nullptr ? *before : ThreadEntry();
  bool changed = false;
  const bool waiting = fetch.Deferred || fetch.Limited;
  if (waiting) {
    TakeForumsWait(fetch, after);
    changed = before == nullptr || after != *before;
    report.Error = fetch.Error;
  } else if (after.Terms->RetryAt != 0 || after.Terms->LimitedRounds != 0) {
    after.Terms.Edit().RetryAt = 0;
    after.Terms.Edit().LimitedRounds = 0;
    changed = true;
  }
  // The last page was the same: the thread had its round, with nothing new.
  if (fetch.NotModified) {
    after.LastRound = SecondsNow();
    changed = true;
  }
  // A thread that failed part of the way keeps the pages it read before.
  if (!fetch.Pages.empty()) {
    ThreadEntry read = EntryAfter(fetch);
    if (after.Terms->RetryAt != 0 || after.Terms->LimitedRounds != 0) {
      read.Terms.Edit().RetryAt = after.Terms->RetryAt;
      read.Terms.Edit().LimitedRounds = after.Terms->LimitedRounds;
    }
    read.FailedRounds = after.FailedRounds;
    read.FailureAlerted = after.FailureAlerted;
    read.Unnotified = std::move(after.Unnotified);
    if (std::string warned = WarningLines(fetch); !warned.empty()) read.Warned.Edit() = std::move(warned);
    read.LastRound = SecondsNow();
    after = std::move(read);
    changed = true;
    std::vector<std::size_t> pageOfPost;
    report.Posts = NewPosts(session.Remembering ? before : nullptr, fetch, &pageOfPost);
    // Only the posts that pass the filters are told, each with the page it stands on.
    std::size_t kept = 0;
    for (std::size_t index = 0; index < report.Posts.size(); ++index) {
      if (filter.Any() && !PassesFilter(filter, report.Posts[index].Cells)) continue;
      if (kept != index) report.Posts[kept] = std::move(report.Posts[index]);
      const PageRead& page = fetch.Pages[pageOfPost[index]];
      report.Pages.push_back({page.Number, page.Address});
      ++kept;
    }
    report.Posts.resize(kept);
    result.NewPosts += report.Posts.size();
    // What stays of the pages' posts once the new ones are out is not needed again.
    for (PageRead& page : fetch.Pages) std::vector<posts::Post>().swap(page.Posts);
  }
  if (!fetch.Error.empty()) ++result.FailedThreads;
  // A thread waiting for its forum's time is neither failing nor working again.
  if ((!waiting || !fetch.Error.empty()) &&
      CountFailure(session.Options, session.Threads[thread], fetch, after, findings.Alerts)) {
    changed = true;
  }
  if (changed) findings.Learnt.emplace_back(fetch.Key, std::move(after));
  findings.Reports[thread] = std::move(report);
}

// A thread's failure and its new warnings on standard error.
void TellThread(WatchSession& session, std::size_t thread, const ThreadFetch& fetch) {
  const std::string label = "thread " + ThreadLabel(session.Threads[thread]) + ": ";
  if (!fetch.Error.empty()) Tell(label + fetch.Error);
  if (session.Options.Quiet) return;
  // A warning is told once a watch, not every round, and once a state: not again by the runs
  // after it while the thread's round gives it.
  const auto remembered = session.State.find(fetch.Key);
  const std::string told = remembered != session.State.end() ? "\n" + *remembered->second.Warned + "\n" : "";
  for (const std::string& warning : fetch.Warnings) {
    if (told.find("\n" + warning + "\n") != std::string::npos) continue;
    const std::string line = label + "warning: " + warning;
    if (session.Warned.insert(line).second) Tell(line);
  }
}

// The feed is output too: posts it could not take come again next round, as those that could
// not be written do. What the round learnt goes into the state only once both took its posts.
// Whether they did.
bool RecordRound(WatchSession& session, RoundFindings& findings,
                 int writeError, RoundResult& result) {
  const bool written = writeError == 0;
  bool recorded = written;
  std::string problem;
  if (written && session.Options.FeedFile && result.NewPosts > 0 &&
      !UpdateFeed(session.Options, findings, problem)) {
    Tell(problem + "; the round's posts are reported again next round");
    recorded = false;
    result.ExitStatus = 1;
  }
  if (recorded) {
    for (auto& [address, entry] : findings.Learnt) session.State[address] = std::move(entry);
  } else if (!written) {
    // Nothing of the round is kept: its posts come again next round.
    Tell(std::string("cannot write the posts: ") + std::strerror(writeError) + "; they are reported again next round");
    std::clearerr(stdout);
    result.ExitStatus = 1;
  }
  return recorded;
}

// The cookie jar and the state saved, and the state file let go.
void SaveRound(WatchSession& session, RoundResult& result) {
  std::string problem;
  if (session.Cookies && session.Options.CookieJarFile &&
      !session.Cookies->Save(*session.Options.CookieJarFile, problem,
                             std::chrono::seconds(session.Options.MaxTimeSeconds))) {
    Tell(problem);
  }
  if (!session.Store) return;
  if (!session.Store->Save(session.State, problem)) {
    Tell(problem);
    result.ExitStatus = 2;
  } else if (session.Store->LeftOut()) {
    const std::string line = "the state file " + *session.Options.StateFile + " would pass " +
                             std::to_string(kMaxStateBytes >> 20) +
                             " MiB: the oldest posts its threads remember are left out, and may be reported again";
    if (session.Warned.insert(line).second) Tell(line);
  }
  session.Store->Close();
}

// A document on one line: a command that appends each to one file leaves JSON Lines.
std::string OneLine(const nlohmann::ordered_json& document) {
  return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string NotifyInputText(const WatchOptions& options, const NotifyInput& input) {
  if (options.NotifyInput == NotifyFormat::Text) return NotifyText(input.Reports);
  return RoundJson(input.Reports, JsonLayout::Line);
}

// The change recorded where the state is kept: the file, under its lock again (another run
// may have saved it since), or the watch's memory.
void RecordUnnotified(WatchSession& session, const NotifyInput& input, bool told) {
  if (!session.Store) {
    UpdateUnnotified(session.State, input, told);
    return;
  }
  std::string problem;
  const auto wait = std::chrono::seconds(session.Options.MaxTimeSeconds);
  if (session.Store->Open(session.State, wait, problem) != StateStore::Opening::Ready) {
    Tell(problem + "; the posts the --notify command was to be told may be told again, or not at all");
    return;
  }
  UpdateUnnotified(session.State, input, told);
  if (!session.Store->Save(session.State, problem)) Tell(problem);
  session.Store->Close();
}

// The --notify command for the round's new posts and those earlier rounds could not tell it,
// and the --notify-failure command for its alerts.
void Notify(WatchSession& session, RoundFindings& findings) {
  const auto timeout = std::chrono::seconds(session.Options.NotifyTimeoutSeconds);
  if (session.Options.NotifyCommand) {
    const NotifyInput input = NotifyInputOf(session.State, findings.Reports);
    if (input.Count > 0) {
      const std::string problem =
          RunNotifyCommand(*session.Options.NotifyCommand, NotifyInputText(session.Options, input), input.Count, timeout);
      const bool told = problem.empty();
      const bool earlier = std::any_of(input.Earlier.begin(), input.Earlier.end(), [](std::size_t n) { return n > 0; });
      // Without a state kept from round to round there is no next round to tell them in.
      const bool keeping = session.Remembering;
      if (!told) Tell("the --notify command " + problem + (keeping ? "; its posts are told again next round" : ""));
      if (keeping && (told ? earlier : input.Count > 0)) RecordUnnotified(session, input, told);
    }
  }
  if (!findings.Alerts.empty()) {
    const std::size_t count = findings.Alerts.size();
    const nlohmann::ordered_json document = {{"alerts", std::move(findings.Alerts)}};
    const std::string problem =
        RunNotifyCommand(*session.Options.NotifyFailureCommand, OneLine(document), count, timeout);
    if (!problem.empty()) Tell("the --notify-failure command " + problem);
  }
}

}  // namespace

RoundResult RunRound(WatchSession& session, const std::function<bool()>& abandon) {
  if (std::optional<RoundResult> ended = OpenState(session)) return *ended;
  RoundResult result;
  RoundFindings findings;
  findings.Reports.resize(session.Threads.size());
  // Each thread is printed as soon as it is done, but for the one line a round of a repeating
  // JSON watch: that line is the round, and a round without news or failures has none.
  const bool lineARound = session.Repeating && session.Options.Format == OutputFormat::Json;
  RoundWriter writer(stdout, session.Options.Format, lineARound ? JsonLayout::Line : JsonLayout::Document);
  errno = 0;
  Progress progress(session.Threads.size(), !session.Options.Quiet);
  const std::vector<std::size_t> due = ThreadsDue(session);
  const auto done = [&](std::size_t job, ThreadFetch& fetch) {
    const std::size_t thread = due[job];
    progress.Clear();
    FindThread(session, thread, fetch, result, findings);
    if (!lineARound) writer.Thread(findings.Reports[thread]);
    TellThread(session, thread, fetch);
    progress.Done(fetch.Pages.size());
  };
  std::optional<std::vector<ThreadFetch>> fetches = FetchThreads(session, due, abandon, done);
  progress.Clear();
  if (!fetches) {
    if (session.Store) session.Store->Close();
    result.Abandoned = true;
    return result;
  }
  const bool quiet = lineARound && result.NewPosts == 0 && result.FailedThreads == 0;
  if (lineARound && !quiet) {
    for (const std::size_t thread : due) writer.Thread(findings.Reports[thread]);
  }
  const int writeError = quiet ? 0 : writer.Finish();
  // Stopped while the posts went out: the round is dropped, as one stopped while it waited.
  if (Interrupted()) {
    if (session.Store) session.Store->Close();
    result.Abandoned = true;
    return result;
  }
  result.ExitStatus = result.FailedThreads > 0 ? 1 : result.NewPosts > 0 ? 0 : 3;
  if (session.Options.DryRun) {
    if (session.Store) session.Store->Close();
    if (writeError != 0) {
      Tell(std::string("cannot write the posts: ") + std::strerror(writeError));
      result.ExitStatus = 1;
    }
    return result;
  }
  const bool recorded = RecordRound(session, findings, writeError, result);
  SaveRound(session, result);
  if (recorded) Notify(session, findings);
  return result;
}

}  // namespace velthorn::watch
