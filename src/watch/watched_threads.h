// The threads watch fetches: the addresses given with --url, or the two threads of the
// configuration, read as the window reads them at start.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "seams/text_types.h"
#include "posts/layout.h"
#include "watch/watch_cookies.h"
#include "watch/watch_options.h"

namespace velthorn::watch {

struct WatchedThread {
  int Number = 0;        // from 1, in the order of the configuration, the --url options or the watch list
  std::string Name;      // its section in the watch list (UTF-8); empty: known by its number
  Text Address;          // the first page's address, code page 936, "-1" where the page number stands
  std::string Problem;   // why the thread has no address (UTF-8); empty when it has one
  std::string LayoutName;  // the configuration's 布局1 or 布局2 (UTF-8); empty: none given
  std::shared_ptr<const posts::Layout> PageLayout;  // how its pages are read; null: the window's way
  // No layout named: the first page picks it (the window's where its pattern finds posts).
  bool PageChoosesLayout = false;
  std::shared_ptr<WatchCookies> Cookies;     // the watch's cookies; null: none are sent or kept
  // A watch list's thread has keys of its own, which win over the command line's for it.
  bool OwnLayout = false;                    // LayoutName is its own
  std::optional<std::string> CookiesFile;    // sent besides --cookies-file's, to what they match
  std::vector<std::string> Authors;          // its own --author and --grep, when either is given
  std::optional<std::string> GrepPattern;
  std::optional<int> EverySeconds;  // read again only this long after its last round, at least
  ThreadRoute Route;                // how its requests ask, where not as the watch's
};

// How messages and the output name a thread: its name, else its number.
std::string ThreadLabel(int number, const std::string& name);
inline std::string ThreadLabel(const WatchedThread& thread) { return ThreadLabel(thread.Number, thread.Name); }

// The watch list read when no --url, --config or --watch-list is given, where it exists:
// $XDG_CONFIG_HOME/velthorn/watch.ini (else ~/.config/velthorn/watch.ini); on Windows
// watch.ini beside the program. Empty when there is none.
std::string DefaultWatchList();
// Where that file is, whether it exists or not (threads add makes it); empty when no folder is
// known for it.
std::string DefaultWatchListPath();

// The threads to fetch: those of the watch list (named, else the default one when neither
// --url nor --config is given), of --url, or of the configuration; only the one picked when a
// number was given. Null when the file cannot be read or is refused, with why in `problem`.
// `note` says what the user should know of the configuration (a thread it holds beyond the
// window's two), else stays empty.
std::optional<std::vector<WatchedThread>> ThreadsToWatch(const WatchOptions& options, std::string& problem,
                                                         std::string& note);

}  // namespace velthorn::watch
