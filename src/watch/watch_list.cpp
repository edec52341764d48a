// A line is a comment (; or #), a [NAME] heading, or a key = value of the section above it;
// the spaces around a name and a value are not part of them.
#include "watch/watch_list.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <utility>

#include "http/request_address.h"
#include "posts/layout.h"
#include "runtime/whole_file.h"
#include "text/utf8.h"
#include "watch/post_filter.h"
#include "watch/proxy_choice.h"

namespace velthorn::watch {

namespace {

// Takes a key's value into the thread; the reason it is refused, or empty.
using KeySetter = std::string (*)(WatchListThread& thread, const std::string& value,
                                  const std::filesystem::path& folder);

// One row of the key table that drives the reading of a list. ParseWatchList splits the text into
// headings and key lines, looks each key up here and lets its setter write into the newest thread.
// The two editing functions run that same parser first, so they change only a text that reads, and
// then work on the raw text to leave the other lines as they are.
struct WatchListKey {
  const char* Name;
  KeySetter Set;
};

// A path as the file gives it, relative ones from the file's own folder.
std::string FromFolder(const std::filesystem::path& folder, const std::string& value) {
  // An absolute path comes back exactly as written. A relative one is joined to the folder:
  // "a.txt" under "/lists" gives "/lists/a.txt". The joined path is UTF-8 in char8_t, hence the
  // copy into a plain string.
  const std::filesystem::path path = PathFromUtf8(value);
  if (path.is_absolute()) return value;
  const std::u8string joined = (folder / path).u8string();
  return std::string(joined.begin(), joined.end());
}

// The row order is also the order in which WatchListKeyNames lists the keys in an error. A setter
// returns an empty string on success and otherwise a reason, before which the parser puts the
// file, line and key.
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
       // The pattern is tried out here so that a bad one is reported with its line; the thread
       // keeps the UTF-8 text itself.
       if (const std::string problem = FilterPatternProblem(TextFromUtf8(value)); !problem.empty()) return problem;
       thread.Grep = value;
       return std::string();
     }},
    {"every",
     [](WatchListThread& thread, const std::string& value, const std::filesystem::path&) {
       int seconds = 0;
       const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
       // The number must reach the end of the value: "60" passes, while "60s" and "1.5" stop early
       // and are refused. A number too large for an int sets the error, and 0 or less fails the
       // last test.
       if (error != std::errc() || end != value.data() + value.size() || seconds < 1) {
         return std::string("a whole number of seconds, at least 1");
       }
       thread.EverySeconds = seconds;
       return std::string();
     }},
    {"delay",
     [](WatchListThread& thread, const std::string& value, const std::filesystem::path&) {
       double seconds = -1;
       const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
       // Written as a negated range so that "nan", which from_chars reads as a number, is refused
       // too: both comparisons are false for it. "0.5" and the bounds 0 and 3600 pass.
       if (error != std::errc() || end != value.data() + value.size() || !(seconds >= 0 && seconds <= 3600)) {
         return std::string("a number of seconds from 0 to 3600");
       }
       thread.DelaySeconds = seconds;
       return std::string();
     }},
    {"user-agent",
     [](WatchListThread& thread, const std::string& value, const std::filesystem::path&) {
       if (value.empty()) return std::string("an agent's name");
       thread.UserAgent = value;
       return std::string();
     }},
    {"proxy",
     [](WatchListThread& thread, const std::string& value, const std::filesystem::path&) {
       if (std::optional<std::string> problem = ProxyProblem("", value)) return *problem;
       thread.Proxy = value;
       return std::string();
     }},
};

std::string_view Trimmed(std::string_view text) {
  // The carriage return counts as a space, so files with CRLF line ends read the same. A line
  // break is not stripped; callers cut it off first.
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
  // A built-in name wins over a file of the same name in the folder. An empty value also stays as
  // it is, since joining it would yield the folder itself.
  const bool named = value == posts::kAutoLayoutName || posts::BuiltInLayout(value) != nullptr;
  return named || value.empty() ? value : FromFolder(folder, value);
}

std::string WatchListKeyNames() {
  std::string names;
  for (const WatchListKey& key : kKeys) names += (names.empty() ? "" : ", ") + std::string(key.Name);
  return names;
}

namespace {

// The lines of a text, each with its line break.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    // The last line may lack a line break: in "a\nb" the second search finds nothing and the
    // minimum gives index 2, so the lines are "a\n" and "b". Joined again, the pieces give the
    // text unchanged, which WithoutThread relies on.
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1);
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

bool HoldsThread(const std::vector<WatchListThread>& threads, const std::string& name) {
  return std::any_of(threads.begin(), threads.end(), [&](const WatchListThread& thread) { return thread.Name == name; });
}

}  // namespace

std::optional<std::string> WithThreadAdded(std::string_view text, const std::string& fileName,
                                           const std::string& name, const std::string& url,
                                           const std::optional<std::string>& layout, std::string& problem) {
  // The folder is left empty because only the names and the validity of the list matter here; the
  // paths in the parsed threads are not used.
  const std::optional<std::vector<WatchListThread>> threads = ParseWatchList(text, fileName, {}, problem);
  if (!threads) return std::nullopt;
  // The parser trims names, so one with outer spaces would read back as a different name.
  if (name.empty() || name != Trimmed(name) || name.find_first_of("[]\r\n") != std::string::npos) {
    problem = "a thread's name cannot be empty, begin or end with a space, or hold [, ], or a line break";
    return std::nullopt;
  }
  if (HoldsThread(*threads, name)) {
    problem = fileName + " holds a thread [" + name + "] already";
    return std::nullopt;
  }
  if (std::optional<std::string> wrong = AddressProblem(url)) {
    problem = *wrong;
    return std::nullopt;
  }
  if (layout && (layout->empty() || layout->find_first_of("\r\n") != std::string::npos)) {
    problem = "--layout needs a name or a file name on one line";
    return std::nullopt;
  }
  std::string added(text);
  // Without this a last line lacking its break would run into the new heading. An empty line then
  // sets the section apart, but only when the list already has a thread.
  if (!added.empty() && added.back() != '\n') added += '\n';
  if (!threads->empty()) added += '\n';
  added += "[" + name + "]\nurl = " + url + "\n";
  if (layout) added += "layout = " + *layout + "\n";
  return added;
}

std::optional<std::string> WithoutThread(std::string_view text, const std::string& fileName, const std::string& name,
                                         std::string& problem) {
  const std::optional<std::vector<WatchListThread>> threads = ParseWatchList(text, fileName, {}, problem);
  if (!threads) return std::nullopt;
  if (!HoldsThread(*threads, name)) {
    problem = fileName + " holds no thread [" + name + "]";
    return std::nullopt;
  }
  const std::vector<std::string_view> lines = LinesOf(text);
  // The line count stands for "heading not reached yet"; lastKey means something only once the
  // heading is found.
  std::size_t heading = lines.size();
  std::size_t lastKey = 0;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = Trimmed(lines[index].substr(0, lines[index].find('\n')));
    const bool isHeading = line.size() >= 2 && line.front() == '[' && line.back() == ']';
    // Must come before the name test: once the section is found, the next heading ends the search.
    if (isHeading && heading < lines.size()) break;  // the next section
    if (isHeading && Trimmed(line.substr(1, line.size() - 2)) == name) heading = lastKey = index;
    // Only key lines move the end forward. With [a], its url, an empty line, a comment and [b],
    // removing a drops the first two lines and keeps the rest. A comment between two keys goes
    // with them.
    if (heading < lines.size() && !line.empty() && line.front() != ';' && line.front() != '#') lastKey = index;
  }
  std::string kept;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (index < heading || index > lastKey) kept += lines[index];
  }
  return kept;
}

std::optional<std::vector<WatchListThread>> ParseWatchList(std::string_view text, const std::string& fileName,
                                                           const std::filesystem::path& folder, std::string& problem) {
  // A UTF-8 byte order mark would otherwise hide a heading or comment sign on the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<WatchListThread> threads;
  std::map<std::string, int, std::less<>> sectionLines;
  std::map<std::string, int, std::less<>> keysGiven;  // of the section being read
  const auto fail = [&](int line, const std::string& what) {
    problem = fileName + ":" + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  // Looks at the newest section only, so it has to run before the next one is added and once more
  // after the last line.
  const auto lacksUrl = [&]() { return !threads.empty() && threads.back().Url.empty(); };
  int number = 0;
  // The end is capped at the text's size, so start ends up past it and the loop stops. A text
  // ending in a line break gives one more, empty line, which is skipped; an empty text yields an
  // empty list, not a failure.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    // Tested before the search for "=", so [a=b] is a heading and not a key.
    if (line.front() == '[' && line.back() == ']') {
      // Names the heading of the section that lacks its url, not the line just read.
      if (lacksUrl()) return fail(threads.back().Line, "the thread [" + threads.back().Name + "] has no url");
      const std::string name(Trimmed(line.substr(1, line.size() - 2)));
      if (name.empty()) return fail(number, "a thread needs a name between [ and ]");
      if (const auto earlier = sectionLines.find(name); earlier != sectionLines.end()) {
        return fail(number, "the thread [" + name + "] is named twice (first on line " +
                                std::to_string(earlier->second) + ")");
      }
      sectionLines.emplace(name, number);
      // A key may appear once per section, so the next one starts afresh.
      keysGiven.clear();
      WatchListThread& thread = threads.emplace_back();
      thread.Name = name;
      thread.Line = number;
      continue;
    }
    // The first "=" divides the line and later ones belong to the value: "grep = a=b" gives "grep"
    // and "a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail(number, "neither a [thread] nor a key = value");
    const std::string name(Trimmed(line.substr(0, equals)));
    const std::string value(Trimmed(line.substr(equals + 1)));
    // Has to precede the uses of threads.back() below, which need at least one thread.
    if (threads.empty()) return fail(number, name + " stands before the first [thread]");
    const WatchListKey* key = FindKey(name);
    if (key == nullptr) return fail(number, "unknown key " + name + " (a thread takes " + WatchListKeyNames() + ")");
    if (!keysGiven.emplace(name, number).second) {
      return fail(number, name + " is given twice in [" + threads.back().Name + "]");
    }
    // Setters called from here therefore get a value that is trimmed and not empty.
    if (value.empty()) return fail(number, name + " needs a value");
    if (const std::string refused = key->Set(threads.back(), value, folder); !refused.empty()) {
      return fail(number, name + ": " + refused);
    }
  }
  // The last section has no following heading to trigger this check.
  if (lacksUrl()) return fail(threads.back().Line, "the thread [" + threads.back().Name + "] has no url");
  return threads;
}

}  // namespace velthorn::watch
