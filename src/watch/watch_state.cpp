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

// Moves the posts of a page whose mark in `isNew` is `moved` to the end of `to`, in page order,
// and closes the others up in the page.
void MoveOut(std::vector<posts::Post>& page, const std::vector<char>& isNew, char moved, std::vector<posts::Post>& to) {
  std::size_t kept = 0;
  for (std::size_t index = 0; index < page.size(); ++index) {
    if (isNew[index] == moved) {
      to.push_back(std::move(page[index]));
    } else {
      if (kept != index) page[kept] = std::move(page[index]);
      ++kept;
    }
  }
  page.resize(kept);
}

// Moves the new posts of a page (`isNew`) to the end of `taken`, in page order, and leaves the
// others in the page, closed up. Where the new ones are the most and `taken` is empty, the
// page's own list becomes `taken` and the others move to a list of their own: the posts of a
// large page are not held twice over.
void TakeNewPosts(std::vector<posts::Post>& page, const std::vector<char>& isNew, std::size_t newCount,
                  std::vector<posts::Post>& taken) {
  if (newCount == 0) return;
  if (!taken.empty() || 2 * newCount < page.size()) {
    if (taken.empty()) taken.reserve(newCount);
    MoveOut(page, isNew, 1, taken);
    return;
  }
  std::vector<posts::Post> others;
  others.reserve(page.size() - newCount);
  MoveOut(page, isNew, 0, others);
  taken.swap(page);
  page = std::move(others);
}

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
    std::vector<char> isNew(page.Posts.size(), 0);
    std::size_t newCount = 0;
    for (std::size_t index = 0; index < page.Posts.size(); ++index) {
      if (remembered.Take(page.Posts[index]) || index < firstNew) continue;
      isNew[index] = 1;
      ++newCount;
      if (pages != nullptr) pages->push_back(pageIndex);
    }
    TakeNewPosts(page.Posts, isNew, newCount, posts);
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
  if (last.Validators.Any() || fetch.PagerOnLastPage) {
    ForumTerms& terms = entry.Terms.Edit();
    terms.ETag = last.Validators.ETag;
    terms.LastModified = last.Validators.LastModified;
    terms.PagerThere = fetch.PagerOnLastPage;
  }
  for (const posts::Post& post : last.Posts) entry.Reported.Add(post.Id);
  entry.Reported.ShrinkToFit();
  return entry;
}

}  // namespace velthorn::watch
