// A line is a comment (; or #), a [NAME] heading, or a key = value of the section above it;
// the spaces around a name and a value are not part of them.
#include "watch/watch_list.h"

#include <map>
#include <utility>

#include "http/request_address.h"
#include "posts/layout.h"
#include "runtime/whole_file.h"
#include "text/utf8.h"
#include "watch/post_filter.h"

namespace velthorn::watch {

namespace {

// Takes a key's value into the thread; the reason it is refused, or empty.
using KeySetter = std::string (*)(WatchListThread& thread, const std::string& value,
                                  const std::filesystem::path& folder);

struct WatchListKey {
  const char* Name;
  KeySetter Set;
};

// A path as the file gives it, relative ones from the file's own folder.
std::string FromFolder(const std::filesystem::path& folder, const std::string& value) {
  const std::filesystem::path path = PathFromUtf8(value);
  if (path.is_absolute()) return value;
  const std::u8string joined = (folder / path).u8string();
  return std::string(joined.begin(), joined.end());
}

const WatchListKey kKeys[] = {
    {"url",
     [](WatchListThread& thread, const std::string& value, const std::filesystem::path&) {
       if (std::optional<std::string> problem = AddressProblem(value)) return *problem;
       thread.Url = value;
       return std::string();
     }},
    {"layout",
     [](WatchListThread& thread, const std::string& value, const std::filesystem::path& folder) {
       thread.Layout = LayoutFromFolder(value, folder);
       return std::string();
     }},
    {"cookies-file",
     [](WatchListThread& thread, const std::string& value, const std::filesystem::path& folder) {
       thread.CookiesFile = FromFolder(folder, value);
       return std::string();
     }},
    {"author",
     [](WatchListThread& thread, const std::string& value, const std::filesystem::path&) {
       thread.Authors.push_back(value);
       return std::string();
     }},
    {"grep",
     [](WatchListThread& thread, const std::string& value, const std::filesystem::path&) {
       if (const std::string problem = FilterPatternProblem(TextFromUtf8(value)); !problem.empty()) return problem;
       thread.Grep = value;
       return std::string();
     }},
};

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

const WatchListKey* FindKey(std::string_view name) {
  for (const WatchListKey& key : kKeys) {
    if (name == key.Name) return &key;
  }
  return nullptr;
}

}  // namespace

std::string LayoutFromFolder(const std::string& value, const std::filesystem::path& folder) {
  const bool named = value == posts::kAutoLayoutName || posts::BuiltInLayout(value) != nullptr;
  return named || value.empty() ? value : FromFolder(folder, value);
}

std::string WatchListKeyNames() {
  std::string names;
  for (const WatchListKey& key : kKeys) names += (names.empty() ? "" : ", ") + std::string(key.Name);
  return names;
}

std::optional<std::vector<WatchListThread>> ParseWatchList(std::string_view text, const std::string& fileName,
                                                           const std::filesystem::path& folder, std::string& problem) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<WatchListThread> threads;
  std::map<std::string, int, std::less<>> sectionLines;
  std::map<std::string, int, std::less<>> keysGiven;  // of the section being read
  const auto fail = [&](int line, const std::string& what) {
    problem = fileName + ":" + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  const auto lacksUrl = [&]() { return !threads.empty() && threads.back().Url.empty(); };
  int number = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      if (lacksUrl()) return fail(threads.back().Line, "the thread [" + threads.back().Name + "] has no url");
      const std::string name(Trimmed(line.substr(1, line.size() - 2)));
      if (name.empty()) return fail(number, "a thread needs a name between [ and ]");
      if (const auto earlier = sectionLines.find(name); earlier != sectionLines.end()) {
        return fail(number, "the thread [" + name + "] is named twice (first on line " +
                                std::to_string(earlier->second) + ")");
      }
      sectionLines.emplace(name, number);
      keysGiven.clear();
      WatchListThread& thread = threads.emplace_back();
      thread.Name = name;
      thread.Line = number;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail(number, "neither a [thread] nor a key = value");
    const std::string name(Trimmed(line.substr(0, equals)));
    const std::string value(Trimmed(line.substr(equals + 1)));
    if (threads.empty()) return fail(number, name + " stands before the first [thread]");
    const WatchListKey* key = FindKey(name);
    if (key == nullptr) return fail(number, "unknown key " + name + " (a thread takes " + WatchListKeyNames() + ")");
    if (!keysGiven.emplace(name, number).second) {
      return fail(number, name + " is given twice in [" + threads.back().Name + "]");
    }
    if (value.empty()) return fail(number, name + " needs a value");
    if (const std::string refused = key->Set(threads.back(), value, folder); !refused.empty()) {
      return fail(number, name + ": " + refused);
    }
  }
  if (lacksUrl()) return fail(threads.back().Line, "the thread [" + threads.back().Name + "] has no url");
  return threads;
}

}  // namespace velthorn::watch
