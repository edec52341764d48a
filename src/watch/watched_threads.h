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
  int Number = 0;        // from 1, in the order of the configuration or of the --url options
  Text Address;          // the first page's address, code page 936, "-1" where the page number stands
  std::string Problem;   // why the thread has no address (UTF-8); empty when it has one
  std::string LayoutName;  // the configuration's 布局1 or 布局2 (UTF-8); empty: none given
  std::shared_ptr<const posts::Layout> PageLayout;  // how its pages are read; null: the window's way
  // No layout named: the first page picks it (the window's where its pattern finds posts).
  bool PageChoosesLayout = false;
  std::shared_ptr<WatchCookies> Cookies;     // the watch's cookies; null: none are sent or kept
};

// The threads to fetch, only the one picked when a number was given. Null when the
// configuration cannot be read at all, with "cannot read FILE: reason" in `problem`.
std::optional<std::vector<WatchedThread>> ThreadsToWatch(const WatchOptions& options, std::string& problem);

}  // namespace velthorn::watch
