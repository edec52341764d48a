// The posts --notify is to be told, per thread: those the earlier rounds' commands were not
// told for sure come first, each matched one for one when they are told at last.
#include "watch/unnotified_posts.h"

#include <algorithm>

namespace velthorn::watch {

NotifyInput NotifyInputOf(const WatchState& state, const std::vector<ThreadReport>& reports) {
  NotifyInput input;
  for (const ThreadReport& report : reports) {
    ThreadReport told = report;
    told.Posts.clear();
    told.Pages.clear();
    if (const auto entry = state.find(report.Key); entry != state.end()) {
      told.Posts = entry->second.Unnotified;
    }
    input.Earlier.push_back(told.Posts.size());
    // Where the earlier ones stood is not kept.
    told.Pages.resize(told.Posts.size());
    told.Posts.insert(told.Posts.end(), report.Posts.begin(), report.Posts.end());
    told.Pages.insert(told.Pages.end(), report.Pages.begin(), report.Pages.end());
    input.Count += told.Posts.size();
    input.Reports.push_back(std::move(told));
  }
  return input;
}

void UpdateUnnotified(WatchState& state, const NotifyInput& input, bool told) {
  for (std::size_t index = 0; index < input.Reports.size(); ++index) {
    const std::vector<posts::Post>& posts = input.Reports[index].Posts;
    const auto entry = state.find(input.Reports[index].Key);
    if (entry == state.end()) continue;
    std::vector<posts::Post>& pending = entry->second.Unnotified;
    if (told) {
      for (std::size_t post = 0; post < input.Earlier[index]; ++post) {
        if (const auto same = std::find(pending.begin(), pending.end(), posts[post]); same != pending.end()) {
          pending.erase(same);
        }
      }
      continue;
    }
    for (std::size_t post = input.Earlier[index]; post < posts.size(); ++post) {
      pending.push_back({posts[post].Cells, KeptId(posts[post].Id)});
    }
  }
}

}  // namespace velthorn::watch
