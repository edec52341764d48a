// The threads and the remembered state are read once; rounds then run over them, each saved
// before the next begins.
#include "watch/run_watch.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

#include "runtime/whole_file.h"
#include "text/utf8.h"
#include "watch/interruption.h"
#include "watch/shared_file.h"
#include "posts/layout_file.h"
#include "watch/tell.h"
#include "watch/watch_round.h"
#include "watch/watched_threads.h"

namespace velthorn::watch {

namespace {

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "";
  // Only this thread asks for the local time: the fetching threads have ended by now.
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  return text;
}

// Rounds until Ctrl+C or SIGTERM. Every finished round has been saved, so an interruption
// during a round drops only that round, whose posts the next run reports.
int WatchEvery(WatchSession& session) {
  const auto period = std::chrono::seconds(*session.Options.EverySeconds);
  for (long long round = 1;; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const RoundResult result = RunRound(session, Interrupted);
    if (result.StateRefused) return result.ExitStatus;
    if (result.Abandoned) {
      Tell(LocalTimeText() + ": interrupted during round " + std::to_string(round) + ", which is dropped");
      // Threads still wait on the network: end without running the destructors they use. What
      // the dropped round wrote is not flushed: a reader that takes none of it would hold the end.
      std::_Exit(0);
    }
    std::string line = LocalTimeText() + ": round " + std::to_string(round) + ": " + std::to_string(result.NewPosts) +
                       (result.NewPosts == 1 ? " new post" : " new posts");
    if (result.FailedThreads > 0) {
      line += ", " + std::to_string(result.FailedThreads) + (result.FailedThreads == 1 ? " thread" : " threads") +
              " failed";
    }
    if (!session.Options.Quiet) Tell(line);
    const auto next = start + period;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
    if (Interrupted() || WaitUnlessInterrupted(std::max(wait, std::chrono::milliseconds(0)))) return 0;
  }
}

// The bytes of a cookie file, or of the jar (empty while no round has made it); false once
// it could not be read (told).
bool ReadCookieFile(const std::string& name, CookieSource source, WholeFile& bytes) {
  std::string reason;
  // The jar is read where it is written: where its name leads without a planted link.
  SharedFile jar(name, "the cookie jar");
  if (source == CookieSource::Kept && !jar.Locate(reason)) {
    Tell(reason);
    return false;
  }
  if (bytes.Read(source == CookieSource::Kept ? jar.Target() : PathFromUtf8(name), kMaxCookieFileBytes, reason)) return true;
  if (source == CookieSource::Kept && bytes.Missing()) return true;  // the jar is made by the first round
  Tell("cannot read the cookies " + name + ": " + reason);
  return false;
}

// The cookies the user gave and the jar, for every thread, and a watch list thread's own
// cookie file for that thread alone; false once a file was refused (told).
bool ReadCookies(WatchSession& session) {
  const auto cookies = std::make_shared<WatchCookies>();
  // The jar after the given cookies: what a forum set since replaces what the user gave.
  for (const auto& [file, source] : {std::pair{&session.Options.CookiesFile, CookieSource::Given},
                                     std::pair{&session.Options.CookieJarFile, CookieSource::Kept}}) {
    if (!*file) continue;
    WholeFile bytes;
    std::string reason;
    if (!ReadCookieFile(**file, source, bytes)) return false;
    if (!bytes.Bytes().empty() && !cookies->AddFile(bytes.Bytes(), source, reason)) {
      Tell("the cookies " + **file + ": " + reason);
      return false;
    }
  }
  session.Cookies = cookies;
  // Threads naming one file share its cookies; every thread shares the one jar.
  std::map<std::string, std::shared_ptr<WatchCookies>> own;
  for (WatchedThread& thread : session.Threads) {
    thread.Cookies = cookies;
    if (!thread.CookiesFile) continue;
    std::shared_ptr<WatchCookies>& its = own[*thread.CookiesFile];
    if (!its) {
      WholeFile bytes;
      std::string reason;
      if (!ReadCookieFile(*thread.CookiesFile, CookieSource::Given, bytes)) return false;
      its = cookies->ForThread(bytes.Bytes(), reason);
      if (!its) {
        Tell("the cookies " + *thread.CookiesFile + ": " + reason);
        return false;
      }
    }
    thread.Cookies = its;
  }
  return true;
}

// The feed is replaced round after round: a name that leads through a link planted in a
// folder that others may write to is refused before any round, as the state's and the jar's
// are. False once told.
bool FeedMayBeWritten(const WatchOptions& options) {
  if (!options.FeedFile) return true;
  SharedFile feed(*options.FeedFile, "the feed");
  std::string problem;
  if (feed.Locate(problem)) return true;
  Tell(problem);
  return false;
}

}  // namespace

int RunWatch(const WatchOptions& options) {
  WatchSession session;
  session.Options = options;
  std::string problem;
  std::string note;
  std::optional<std::vector<WatchedThread>> threads = ThreadsToWatch(session.Options, problem, note);
  if (!threads) {
    Tell(problem);
    return 2;
  }
  if (!note.empty() && !session.Options.Quiet) Tell(note);
  session.Threads = std::move(*threads);
  PostFilter given;
  given.Authors = session.Options.Authors;
  // The command line has checked that the pattern runs, the watch list its own.
  if (session.Options.GrepPattern) given.Pattern = TextFromUtf8(*session.Options.GrepPattern);
  for (const WatchedThread& thread : session.Threads) {
    PostFilter& own = session.Filters.emplace_back(given);
    if (thread.Authors.empty() && !thread.GrepPattern) continue;
    own.Authors = thread.Authors;
    own.Pattern = thread.GrepPattern ? std::optional<Text>(TextFromUtf8(*thread.GrepPattern)) : std::nullopt;
  }
  const bool ownCookies = std::any_of(session.Threads.begin(), session.Threads.end(),
                                      [](const WatchedThread& thread) { return thread.CookiesFile.has_value(); });
  if ((session.Options.CookiesFile || session.Options.CookieJarFile || ownCookies) && !ReadCookies(session)) return 2;
  if (!FeedMayBeWritten(session.Options)) return 2;
  // A watch list's thread's own layout, else --layout for every thread, else each thread's
  // own from the configuration.
  for (WatchedThread& thread : session.Threads) {
    const std::string name =
        session.Options.LayoutName && !thread.OwnLayout ? *session.Options.LayoutName : thread.LayoutName;
    if (name.empty() || name == posts::kAutoLayoutName) {
      thread.PageChoosesLayout = true;
      continue;
    }
    std::optional<posts::Layout> layout = posts::LoadLayout(name, problem);
    if (!layout) {
      Tell((session.Options.LayoutName && !thread.OwnLayout ? "" : "thread " + ThreadLabel(thread) + ": ") + problem);
      return 2;
    }
    // The window's own layout by name is the window's way of reading, as without one.
    if (layout->Name != posts::kDefaultLayoutName) {
      thread.PageLayout = std::make_shared<const posts::Layout>(std::move(*layout));
    }
  }
  if (session.Options.StateFile) session.Store.emplace(*session.Options.StateFile);
  session.Remembering = session.Options.StateFile || session.Options.EverySeconds;
  session.Repeating = session.Options.EverySeconds.has_value();
  // Every wait of the watch ends at once on Ctrl+C or SIGTERM, the notification's included.
  CatchInterruptions();
  if (session.Repeating) return WatchEvery(session);
  const RoundResult result = RunRound(session, Interrupted);
  if (result.Abandoned) {
    Tell("interrupted during the round, which is dropped");
    EndAsInterrupted();
  }
  // Stopped while its notification ran: the round is saved (its posts written and flushed),
  // and the caller learns of the stop.
  if (Interrupted()) EndAsInterrupted();
  return result.ExitStatus;
}

}  // namespace velthorn::watch
