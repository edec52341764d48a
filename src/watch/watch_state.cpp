// Which posts are new: counted sets of the ids (and, from an older state file, the cells)
// remembered, taken one by one as the pages' posts match them.
#include "watch/watch_state.h"

namespace velthorn::watch {

namespace {

class Remembered {
 public:
  explicit Remembered(const ThreadEntry* entry) {
    if (entry == nullptr) return;
    for (const std::string_view id : entry->Reported) ++ids_[std::string(id)];
    for (const posts::PostCells& cells : entry->ReportedCells) ++cells_[cells];
  }

  bool Holds(const posts::Post& post) const {
    const auto id = ids_.find(KeptId(post.Id));
    if (id != ids_.end() && id->second > 0) return true;
    const auto cells = cells_.find(post.Cells);
    return cells != cells_.end() && cells->second > 0;
  }

  // True when the post was remembered; it is then matched and no longer counts for another.
  bool Take(const posts::Post& post) {
    const auto id = ids_.find(KeptId(post.Id));
    if (id != ids_.end() && id->second > 0) {
      --id->second;
      return true;
    }
    const auto cells = cells_.find(post.Cells);
    if (cells != cells_.end() && cells->second > 0) {
      --cells->second;
      return true;
    }
    return false;
  }

 private:
  std::map<std::string, int> ids_;
  std::map<posts::PostCells, int> cells_;
};

}  // namespace

std::vector<posts::Post> NewPosts(const ThreadEntry* entry, ThreadFetch& fetch, std::vector<std::size_t>* pages) {
  Remembered remembered(entry);
  std::vector<posts::Post> posts;
  for (std::size_t pageIndex = 0; pageIndex < fetch.Pages.size(); ++pageIndex) {
    PageRead& page = fetch.Pages[pageIndex];
    std::size_t firstNew = 0;
    const bool shrunk = entry != nullptr && entry->LastPage && page.Number && *page.Number < *entry->LastPage;
    if (shrunk) {
      firstNew = page.Posts.size();  // nothing remembered stands there: nothing is new
      for (std::size_t index = page.Posts.size(); index-- > 0;) {
        if (remembered.Holds(page.Posts[index])) {
          firstNew = index + 1;
          break;
        }
      }
    }
    for (std::size_t index = 0; index < page.Posts.size(); ++index) {
      posts::Post& post = page.Posts[index];
      if (remembered.Take(post) || index < firstNew) continue;
      posts.push_back(std::move(post));
      if (pages != nullptr) pages->push_back(pageIndex);
    }
  }
  return posts;
}

ThreadEntry EntryAfter(const ThreadFetch& fetch) {
  ThreadEntry entry;
  entry.Layout = posts::NumberOfBuiltInLayout(fetch.Layout);
  if (fetch.Pages.empty()) return entry;
  const PageRead& last = fetch.Pages.back();
  entry.LastPage = last.Number;
  entry.LastPageAddress = last.Address;
  for (const posts::Post& post : last.Posts) entry.Reported.Add(post.Id);
  return entry;
}

}  // namespace velthorn::watch
