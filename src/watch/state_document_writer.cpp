// The state document written an entry at a time, whole or within a bound: every entry's text
// is made once, in pieces whose sizes tell how many of its newest ids and pending posts fit,
// and the document is put together from them.
#include <algorithm>
#include <cstdint>

#include "posts/json_rows.h"
#include "posts/layout.h"
#include "watch/state_document.h"

namespace velthorn::watch {

namespace {

std::string Json(std::string_view text) {
  std::string out;
  posts::AppendJsonString(out, text);
  return out;
}

// An entry's line: its head, its remembered ids, the members between, the posts its
// notification was not told, and its end. Written whole, or with only the newest ids and
// pending posts.
struct EntryText {
  std::string Head;                  // the key and the members before the ids
  std::vector<std::string> Ids;      // each as JSON, oldest first; then the posts kept by their cells
  std::string Middle;                // the members after the remembered posts
  std::vector<std::string> Pending;  // each as JSON, oldest first
  // Its size as Written writes it.
  std::size_t Size(std::size_t keptIds, std::size_t keptPending) const {
    std::size_t size = Head.size() + Middle.size() + 1;
    if (!Pending.empty() && keptPending > 0) size += kPendingOpen.size() + 1;
    for (const auto& [items, kept] : {std::pair{&Ids, keptIds}, std::pair{&Pending, keptPending}}) {
      const std::size_t count = std::min(kept, items->size());
      size += count > 0 ? 2 * (count - 1) : 0;
      for (std::size_t item = items->size() - count; item < items->size(); ++item) size += (*items)[item].size();
    }
    return size;
  }
  static constexpr std::string_view kPendingOpen = ", \"unnotified\": [";
};

// The newest `kept` of the items, separated by ", ".
void AppendNewest(std::string& out, const std::vector<std::string>& items, std::size_t kept) {
  const std::size_t count = std::min(kept, items.size());
  for (std::size_t item = items.size() - count; item < items.size(); ++item) {
    if (item > items.size() - count) out += ", ";
    out += items[item];
  }
}

EntryText EntryOf(const std::string& address, const ThreadEntry& entry) {
  EntryText text;
  posts::AppendJsonString(text.Head, address);
  text.Head += ": {\"lastPage\": ";
  text.Head += entry.LastPage ? std::to_string(*entry.LastPage) : "null";
  text.Head += ", \"lastPageAddress\": ";
  posts::AppendJsonString(text.Head, entry.LastPageAddress);
  text.Head += ", \"reported\": [";
  text.Ids.reserve(entry.Reported.Size());
  for (const std::string_view id : entry.Reported) text.Ids.push_back(Json(id));
  // Posts an older state file knew by their cells, until the thread's next round.
  for (const posts::PostCells& cells : entry.ReportedCells) {
    std::string post = "[";
    for (std::size_t cell = 0; cell < cells.size(); ++cell) {
      if (cell > 0) post += ", ";
      posts::AppendJsonString(post, cells[cell]);
    }
    text.Ids.push_back(post + "]");
  }
  text.Middle += "]";
  if (entry.FailedRounds > 0) text.Middle += ", \"failedRounds\": " + std::to_string(entry.FailedRounds);
  if (entry.FailureAlerted) text.Middle += ", \"failureAlerted\": true";
  if (entry.LastRound > 0) text.Middle += ", \"lastRound\": " + std::to_string(entry.LastRound);
  if (!entry.Warned->empty()) {
    text.Middle += ", \"warned\": ";
    posts::AppendJsonString(text.Middle, *entry.Warned);
  }
  if (const posts::Layout* layout = posts::BuiltInLayoutOfNumber(entry.Layout)) {
    text.Middle += ", \"layout\": ";
    posts::AppendJsonString(text.Middle, layout->Name);
  }
  const ForumTerms& terms = *entry.Terms;
  const std::pair<const char*, const std::string*> validators[] = {{"etag", &terms.ETag},
                                                                    {"lastModified", &terms.LastModified}};
  for (const auto& [name, value] : validators) {
    if (value->empty()) continue;
    text.Middle += std::string(", \"") + name + "\": ";
    posts::AppendJsonString(text.Middle, *value);
  }
  if (terms.PagerThere) text.Middle += ", \"pagerThere\": true";
  if (terms.RetryAt > 0) text.Middle += ", \"retryAt\": " + std::to_string(terms.RetryAt);
  if (terms.LimitedRounds > 0) text.Middle += ", \"limitedRounds\": " + std::to_string(terms.LimitedRounds);
  for (const posts::Post& post : entry.Unnotified) {
    // Appended rather than added to a literal, which GCC 12 warns of falsely (-Wrestrict).
    std::string item("[");
    item += Json(post.Id);
    for (const std::string& cell : post.Cells) item += ", " + Json(cell);
    text.Pending.push_back(item + "]");
  }
  return text;
}

std::string DocumentHead() {
  return std::string("{\"") + kStateFormatKey + "\": " + std::to_string(kStateVersion) + ", \"threads\": {";
}

constexpr std::string_view kDocumentTail = "\n}}\n";

// The document with at most `keptIds` ids and `keptPending` pending posts for each entry,
// and without the entries left out.
std::string Written(const std::vector<EntryText>& entries, std::size_t keptIds, std::size_t keptPending,
                    const std::vector<bool>& leftOut) {
  std::string out = DocumentHead();
  bool first = true;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if (leftOut[index]) continue;
    const EntryText& entry = entries[index];
    out += first ? "\n\t" : ",\n\t";
    first = false;
    out += entry.Head;
    AppendNewest(out, entry.Ids, keptIds);
    out += entry.Middle;
    if (!entry.Pending.empty() && keptPending > 0) {
      out += EntryText::kPendingOpen;
      AppendNewest(out, entry.Pending, keptPending);
      out += ']';
    }
    out += '}';
  }
  out += kDocumentTail;
  return out;
}

}  // namespace

std::string StateDocument(const WatchState& state) {
  bool trimmed = false;
  return StateDocument(state, SIZE_MAX, trimmed);
}

std::string StateDocument(const WatchState& state, std::size_t bound, bool& trimmed) {
  std::vector<EntryText> entries;
  entries.reserve(state.size());
  std::size_t mostIds = 0;
  std::size_t mostPending = 0;
  for (const auto& [address, entry] : state) {
    entries.push_back(EntryOf(address, entry));
    mostIds = std::max(mostIds, entries.back().Ids.size());
    mostPending = std::max(mostPending, entries.back().Pending.size());
  }
  std::vector<bool> leftOut(entries.size(), false);
  // The document's size as Written writes it: "\n\t" before the first entry, ",\n\t" before
  // each other.
  const auto size = [&](std::size_t keptIds, std::size_t keptPending) {
    std::size_t total = DocumentHead().size() + kDocumentTail.size();
    bool first = true;
    for (std::size_t index = 0; index < entries.size(); ++index) {
      if (leftOut[index]) continue;
      total += (first ? 2 : 3) + entries[index].Size(keptIds, keptPending);
      first = false;
    }
    return total;
  };
  trimmed = size(mostIds, mostPending) > bound;
  if (!trimmed) return Written(entries, mostIds, mostPending, leftOut);
  // The most that every thread can keep, found by halving: the size grows with the number.
  const auto most = [&](std::size_t highest, const auto& fits) {
    std::size_t low = 0;
    while (low < highest) {
      const std::size_t middle = low + (highest - low + 1) / 2;
      if (fits(middle)) {
        low = middle;
      } else {
        highest = middle - 1;
      }
    }
    return low;
  };
  // The oldest ids go first; then, where that is not enough, the oldest pending posts.
  const std::size_t keptIds = most(mostIds, [&](std::size_t kept) { return size(kept, mostPending) <= bound; });
  const std::size_t keptPending =
      keptIds > 0 ? mostPending : most(mostPending, [&](std::size_t kept) { return size(0, kept) <= bound; });
  // Without any of them it may still be too large: the largest entries go, one at a time.
  while (size(keptIds, keptPending) > bound) {
    std::size_t largest = entries.size();
    for (std::size_t index = 0; index < entries.size(); ++index) {
      if (!leftOut[index] && (largest == entries.size() || entries[index].Size(0, 0) > entries[largest].Size(0, 0))) {
        largest = index;
      }
    }
    if (largest == entries.size()) break;
    leftOut[largest] = true;
  }
  return Written(entries, keptIds, keptPending, leftOut);
}

}  // namespace velthorn::watch
