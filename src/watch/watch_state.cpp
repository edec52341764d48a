// The state file is a JSON object that says what it is ("velthornWatchState": 1) and holds
// an entry per thread address. Anything else is refused rather than overwritten, so that a
// mistyped --state never destroys somebody's file.
#include "watch/watch_state.h"

#include <nlohmann/json.hpp>

#include "app/runtime/whole_file.h"
#include "watch/whole_file.h"

namespace velthorn::watch {

namespace {

constexpr const char* kFormatKey = "velthornWatchState";
constexpr int kFormatVersion = 1;

bool IsPost(const nlohmann::json& value) {
  if (!value.is_array() || value.size() != 4) return false;
  for (const nlohmann::json& cell : value) {
    if (!cell.is_string()) return false;
  }
  return true;
}

// The entry from its JSON form; false when it is not one.
bool EntryFromJson(const nlohmann::json& value, ThreadEntry& entry) {
  if (!value.is_object()) return false;
  const auto lastPage = value.find("lastPage");
  const auto lastPageAddress = value.find("lastPageAddress");
  const auto reported = value.find("reported");
  if (lastPage == value.end() || lastPageAddress == value.end() || reported == value.end()) return false;
  if (lastPage->is_number_integer() && lastPage->get<long long>() >= 1) {
    entry.LastPage = lastPage->get<long long>();
  } else if (!lastPage->is_null()) {
    return false;
  }
  if (!lastPageAddress->is_string() || !reported->is_array()) return false;
  entry.LastPageAddress = lastPageAddress->get<std::string>();
  for (const nlohmann::json& post : *reported) {
    if (!IsPost(post)) return false;
    entry.Reported.push_back(post.get<Post>());
  }
  return true;
}

// Written in a fixed order, the format first, so that a person reading the file sees what it is.
nlohmann::ordered_json EntryToJson(const ThreadEntry& entry) {
  return {{"lastPage", entry.LastPage ? nlohmann::ordered_json(*entry.LastPage) : nlohmann::ordered_json(nullptr)},
          {"lastPageAddress", entry.LastPageAddress},
          {"reported", entry.Reported}};
}

// Why the document is not a state of ours; empty when it is one, and then `state` holds it.
std::string ReadState(const nlohmann::json& document, WatchState& state) {
  if (document.is_discarded()) return "it is not valid JSON";
  if (!document.is_object() || !document.contains(kFormatKey)) return "it is not a velthorn-cli watch state file";
  const nlohmann::json& version = document[kFormatKey];
  if (!version.is_number_integer() || version.get<long long>() != kFormatVersion) {
    return "it is a watch state of another version (" + version.dump() + ")";
  }
  const auto threads = document.find("threads");
  if (threads == document.end() || !threads->is_object()) return "it has no threads";
  for (const auto& [address, value] : threads->items()) {
    ThreadEntry entry;
    if (!EntryFromJson(value, entry)) return "the entry of " + address + " is damaged";
    state[address] = std::move(entry);
  }
  return {};
}

}  // namespace

StateLoad LoadWatchState(const std::string& file, WatchState& state, std::string& problem) {
  WholeFile bytes;
  std::string reason;
  if (!bytes.Read(PathFromUtf8(file), kMaxStateBytes, reason)) {
    if (bytes.Missing()) return StateLoad::Missing;
    problem = "cannot read the state file " + file + ": " + reason;
    return StateLoad::Refused;
  }
  WatchState read;
  reason = ReadState(nlohmann::json::parse(bytes.Bytes(), nullptr, false), read);
  if (!reason.empty()) {
    problem = "the state file " + file + " is refused and left as it is: " + reason;
    return StateLoad::Refused;
  }
  state = std::move(read);
  return StateLoad::Loaded;
}

bool SaveWatchState(const std::string& file, const WatchState& state, std::string& problem) {
  nlohmann::ordered_json threads = nlohmann::ordered_json::object();
  for (const auto& [address, entry] : state) threads[address] = EntryToJson(entry);
  const nlohmann::ordered_json document = {{kFormatKey, kFormatVersion}, {"threads", threads}};
  std::string reason;
  const std::string text = document.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  if (!ReplaceWholeFile(PathFromUtf8(file), text, reason)) {
    problem = "cannot save the state file " + file + ": " + reason;
    return false;
  }
  return true;
}

std::vector<Post> NewPosts(const ThreadEntry* entry, const ThreadFetch& fetch) {
  std::map<Post, int> unmatched;
  if (entry != nullptr) {
    for (const Post& post : entry->Reported) ++unmatched[post];
  }
  std::vector<Post> posts;
  for (const PageRead& page : fetch.Pages) {
    for (const Post& post : page.Posts) {
      const auto reported = unmatched.find(post);
      if (reported != unmatched.end() && reported->second > 0) {
        --reported->second;
      } else {
        posts.push_back(post);
      }
    }
  }
  return posts;
}

ThreadEntry EntryAfter(const ThreadFetch& fetch) {
  ThreadEntry entry;
  entry.LastPage = fetch.LastPage;
  entry.LastPageAddress = fetch.LastPageAddress;
  if (!fetch.Pages.empty()) entry.Reported = fetch.Pages.back().Posts;
  return entry;
}

}  // namespace velthorn::watch
