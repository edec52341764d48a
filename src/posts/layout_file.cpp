// The file has two sections, [posts] and [pages]; every key is checked, so that a misspelt
// key is an error rather than a layout that silently finds nothing. Patterns are tried on
// an empty page once, so that one that does not compile is named here and not at the first
// fetch.
#include "posts/layout_file.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "engine/regexp_pattern.h"
#include "regex/regex_object.h"
#include "text/ascii_text.h"
#include "text/utf8.h"
#include "runtime/whole_file.h"
#include "winapi/com/ansi_string.h"
#include "winapi/profile/to_code_page_936.h"

namespace velthorn::posts {

namespace {

constexpr int kMaxAddressForms = 9;
constexpr int kMaxGroup = 99;

struct Entry {
  std::string Value;  // UTF-8, spaces around it removed
  int Line = 0;
};
// By section, then key; names in lower case.
using Entries = std::map<std::string, std::map<std::string, Entry>>;

std::vector<std::string> AllowedKeys(const std::string& section) {
  if (section == "posts") {
    return {"pattern", "case_sensitive", "column1", "column2", "column3", "column4", "plain_text", "id"};
  }
  std::vector<std::string> keys = {"pager", "pager_area", "address", "address_to"};
  for (int form = 2; form <= kMaxAddressForms; ++form) {
    keys.push_back("address" + std::to_string(form));
    keys.push_back("address" + std::to_string(form) + "_to");
  }
  return keys;
}

std::string Where(const std::string& section, const std::string& key) { return "[" + section + "] " + key + ": "; }

// Lines into sections and keys; false with the reason.
bool ReadEntries(std::string_view text, Entries& entries, std::string& problem) {
  std::string section;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimSpacesAndTabs(line);
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        problem = where + "a section name needs its closing ']'";
        return false;
      }
      section = AsciiLower(TrimSpacesAndTabs(line.substr(1, line.size() - 2)));
      if (section != "posts" && section != "pages") {
        problem = where + "[" + std::string(line.substr(1, line.size() - 2)) +
                  "] is not a section of a layout (posts, pages)";
        return false;
      }
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      problem = where + "expected KEY = VALUE";
      return false;
    }
    const std::string key = AsciiLower(TrimSpacesAndTabs(line.substr(0, equals)));
    if (section.empty()) {
      problem = where + key + " stands before any section ([posts] or [pages])";
      return false;
    }
    const std::vector<std::string> allowed = AllowedKeys(section);
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      problem = Where(section, key) + "unknown key (line " + std::to_string(lineNumber) + ")";
      return false;
    }
    if (entries[section].count(key) != 0) {
      problem = Where(section, key) + "given twice (lines " + std::to_string(entries[section][key].Line) + " and " +
                std::to_string(lineNumber) + ")";
      return false;
    }
    entries[section][key] = {std::string(TrimSpacesAndTabs(line.substr(equals + 1))), lineNumber};
  }
  return true;
}

const Entry* Find(const Entries& entries, const std::string& section, const std::string& key) {
  const auto inSection = entries.find(section);
  if (inSection == entries.end()) return nullptr;
  const auto found = inSection->second.find(key);
  return found == inSection->second.end() ? nullptr : &found->second;
}

// The value in code page 936, as the engine takes it; false when it holds a character that
// code page 936 lacks (it would turn into '?', a quantifier in a pattern).
bool InCodePage936(const Entry& entry, Text& text) {
  text = TextFromUtf8(entry.Value);
  return TextToUtf8(text) == entry.Value;
}

bool ReadPattern(const Entries& entries, const std::string& section, const std::string& key, Text& pattern,
                 std::string& problem) {
  const Entry* entry = Find(entries, section, key);
  if (entry == nullptr) return true;
  if (entry->Value.empty()) {
    problem = Where(section, key) + "empty";
    return false;
  }
  if (!InCodePage936(*entry, pattern)) {
    problem = Where(section, key) + "holds a character that code page 936 cannot hold";
    return false;
  }
  RegexObject trial;
  if (!trial.Create(pattern, Text())) {
    const Text reason = trial.FailureReason();
    problem = Where(section, key) + "the pattern does not run" + (reason.empty() ? "" : ": " + TextToUtf8(reason));
    return false;
  }
  return true;
}

// The number of capture groups of a pattern that runs.
int GroupCount(const Text& pattern) {
  engine::PatternError error;
  const std::optional<engine::TranslatedPattern> translated =
      engine::TranslatePattern(com::StringFromAnsi(pattern), /*multiline=*/false, /*ignoreCase=*/true, error);
  return translated ? translated->GroupCount : 0;
}

// "3", "3 4" or "3, 4": group numbers (or column numbers, up to `highest`).
bool ReadNumbers(const Entry& entry, int highest, std::vector<int>& numbers) {
  numbers.clear();
  std::string_view text = entry.Value;
  while (true) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == ',')) text.remove_prefix(1);
    if (text.empty()) break;
    int number = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || number < 1 || number > highest) return false;
    numbers.push_back(number);
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    if (!text.empty() && text.front() != ' ' && text.front() != '\t' && text.front() != ',') return false;
  }
  return !numbers.empty();
}

// A group number the pattern has no group for, named with its key; none when all are there.
bool GroupsInPattern(const std::string& key, const std::vector<int>& groups, int groupCount, std::string& problem) {
  for (const int group : groups) {
    if (group <= groupCount) continue;
    problem = Where("posts", key) + "group " + std::to_string(group) + " is beyond the pattern's " +
              std::to_string(groupCount) + (groupCount == 1 ? " group" : " groups");
    return false;
  }
  return true;
}

bool ReadPosts(const Entries& entries, PostLayout& posts, std::string& problem) {
  if (Find(entries, "posts", "pattern") == nullptr) {
    problem = Where("posts", "pattern") + "missing: a layout needs the pattern of one post";
    return false;
  }
  if (!ReadPattern(entries, "posts", "pattern", posts.Pattern, problem)) return false;
  if (const Entry* entry = Find(entries, "posts", "case_sensitive")) {
    const std::string value = AsciiLower(entry->Value);
    if (value != "yes" && value != "no" && value != "true" && value != "false") {
      problem = Where("posts", "case_sensitive") + "takes yes or no";
      return false;
    }
    posts.CaseSensitive = value == "yes" || value == "true";
  }
  // The columns a file leaves out keep their own group numbers, which a pattern of fewer
  // groups leaves empty; a group a key names must be there.
  const int groupCount = GroupCount(posts.Pattern);
  for (std::size_t cell = 0; cell < kPostCells; ++cell) {
    const std::string key = "column" + std::to_string(cell + 1);
    posts.CellGroups[cell] = {static_cast<int>(cell) + 1};
    const Entry* entry = Find(entries, "posts", key);
    if (entry == nullptr) continue;
    if (!ReadNumbers(*entry, kMaxGroup, posts.CellGroups[cell])) {
      problem = Where("posts", key) + "takes group numbers (1 to 99, the first with text gives the column)";
      return false;
    }
    if (!GroupsInPattern(key, posts.CellGroups[cell], groupCount, problem)) return false;
  }
  if (const Entry* entry = Find(entries, "posts", "plain_text")) {
    std::vector<int> columns;
    if (AsciiLower(entry->Value) == "all") {
      columns = {1, 2, 3, 4};
    } else if (!ReadNumbers(*entry, static_cast<int>(kPostCells), columns)) {
      problem = Where("posts", "plain_text") + "takes column numbers (1 to 4) or all";
      return false;
    }
    for (const int column : columns) posts.Cleanups[static_cast<std::size_t>(column) - 1] = CellCleanup::PlainText;
  }
  if (const Entry* entry = Find(entries, "posts", "id")) {
    if (!ReadNumbers(*entry, kMaxGroup, posts.IdGroups)) {
      problem = Where("posts", "id") + "takes group numbers (1 to 99)";
      return false;
    }
    if (!GroupsInPattern("id", posts.IdGroups, groupCount, problem)) return false;
  }
  return true;
}

bool ReadPages(const Entries& entries, Layout& layout, std::string& problem) {
  PagerRule pager;
  if (!ReadPattern(entries, "pages", "pager", pager.Numbers, problem) ||
      !ReadPattern(entries, "pages", "pager_area", pager.Area, problem)) {
    return false;
  }
  if (!pager.Numbers.empty()) {
    // The pager's number is the text of its first group with text.
    if (GroupCount(pager.Numbers) == 0) {
      problem = Where("pages", "pager") + "needs a group (...) around the number";
      return false;
    }
    layout.Pager = pager;
  } else if (!pager.Area.empty()) {
    problem = Where("pages", "pager_area") + "needs pager, the pattern of the page numbers in it";
    return false;
  }
  for (int form = 1; form <= kMaxAddressForms; ++form) {
    const std::string key = form == 1 ? "address" : "address" + std::to_string(form);
    const std::string replacementKey = key + "_to";
    AddressForm address;
    if (!ReadPattern(entries, "pages", key, address.Pattern, problem)) return false;
    const Entry* replacement = Find(entries, "pages", replacementKey);
    if (address.Pattern.empty() != (replacement == nullptr)) {
      problem = address.Pattern.empty() ? Where("pages", replacementKey) + "needs " + key + ", the pattern it replaces"
                                        : Where("pages", key) + "needs " + replacementKey + ", what replaces it";
      return false;
    }
    if (replacement == nullptr) continue;
    if (!InCodePage936(*replacement, address.Replacement) ||
        address.Replacement.find("{page}") == std::string::npos) {
      problem = Where("pages", replacementKey) + "needs {page} where the page number goes";
      return false;
    }
    layout.AddressForms.push_back(std::move(address));
  }
  return true;
}

}  // namespace

std::optional<Layout> ParseLayoutFile(std::string_view bytes, const std::string& name, std::string& problem) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  if (bytes.find('\0') != std::string_view::npos || !profile::IsWellFormedUtf8(bytes)) {
    problem = "the file is not UTF-8 text";
    return std::nullopt;
  }
  Entries entries;
  if (!ReadEntries(bytes, entries, problem)) return std::nullopt;
  Layout layout;
  layout.Name = name;
  if (!ReadPosts(entries, layout.Posts, problem) || !ReadPages(entries, layout, problem)) return std::nullopt;
  return layout;
}

std::optional<Layout> LoadLayout(const std::string& nameOrFile, std::string& problem) {
  if (const Layout* builtIn = BuiltInLayout(nameOrFile)) return *builtIn;
  WholeFile bytes;
  std::string reason;
  if (!bytes.Read(PathFromUtf8(nameOrFile), kMaxLayoutFileBytes, reason)) {
    problem = bytes.Missing() ? "no layout " + nameOrFile + ": neither a built-in layout (" + BuiltInLayoutNames() +
                            ") nor a file"
                      : "cannot read the layout file " + nameOrFile + ": " + reason;
    return std::nullopt;
  }
  std::optional<Layout> layout = ParseLayoutFile(bytes.Bytes(), nameOrFile, problem);
  if (!layout) problem = "layout file " + nameOrFile + ": " + problem;
  return layout;
}

}  // namespace velthorn::posts
