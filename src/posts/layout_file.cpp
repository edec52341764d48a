// The file has two sections, [posts] and [pages]; every key is checked, so that a misspelt
// key is an error rather than a layout that silently finds nothing. Patterns are tried on
// an empty page once, so that one that does not compile is named here and not at the first
// fetch; JSON pointers are checked as the JSON reader takes them.
#include "posts/layout_file.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "engine/regexp_pattern.h"
#include "engine/utf_conversion.h"
#include "posts/json_posts.h"
#include "posts/post_field.h"
#include "regex/regex_object.h"
#include "text/ascii_text.h"
#include "text/utf8.h"
#include "runtime/whole_file.h"
#include "winapi/com/ansi_string.h"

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

// The keys of a layout of that kind ("regex" or "json") in the section.
std::vector<std::string> AllowedKeys(const std::string& section, const std::string& kind) {
  if (section == "posts") {
    if (kind == "json") return {"type", "posts", "id", "floor", "author", "text", "time", "datetime", "plain_text"};
    return {"type", "pattern", "case_sensitive", "column1", "column2", "column3", "column4", "plain_text", "id"};
  }
  std::vector<std::string> keys = {"per_page", "current", "address", "address_to"};
  if (kind == "json") {
    keys.insert(keys.end(), {"last", "count", "replies", "stream"});
  } else {
    keys.insert(keys.end(), {"pager", "pager_area"});
  }
  for (int form = 2; form <= kMaxAddressForms; ++form) {
    keys.push_back("address" + std::to_string(form));
    keys.push_back("address" + std::to_string(form) + "_to");
  }
  return keys;
}

// Every key of either kind, as the lines are read: the kind is checked once it is known.
bool IsAnyKey(const std::string& section, const std::string& key) {
  for (const char* kind : {"regex", "json"}) {
    const std::vector<std::string> keys = AllowedKeys(section, kind);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return true;
  }
  return false;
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
    if (!IsAnyKey(section, key)) {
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

bool ReadAddressForms(const Entries& entries, Layout& layout, std::string& problem) {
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
        (address.Replacement.find("{page}") == std::string::npos &&
         address.Replacement.find("{start}") == std::string::npos)) {
      problem = Where("pages", replacementKey) + "needs {page} where the page number goes (or {start}, the place of "
                "the page's first post)";
      return false;
    }
    layout.AddressForms.push_back(std::move(address));
  }
  return true;
}

bool IsDigits(const std::string& value) {
  return !value.empty() && value.size() <= 9 && std::all_of(value.begin(), value.end(), [](char c) {
    return c >= '0' && c <= '9';
  }) && value != std::string(value.size(), '0');
}

// --- JSON layouts ---------------------------------------------------------------------------

// A JSON pointer's key: checked as the JSON reader takes it; `pointer` stays as it is when the
// file has no such key.
bool ReadPointer(const Entries& entries, const std::string& section, const std::string& key, std::string& pointer,
                 std::string& problem) {
  const Entry* entry = Find(entries, section, key);
  if (entry == nullptr) return true;
  std::string why;
  if (entry->Value.empty() || !IsUsableJsonPointer(entry->Value, why)) {
    problem = Where(section, key) + (entry->Value.empty() ? std::string("empty") : why);
    return false;
  }
  pointer = entry->Value;
  return true;
}

bool ReadJsonPosts(const Entries& entries, JsonPostRules& rules, std::string& problem) {
  if (Find(entries, "posts", "posts") == nullptr) {
    problem = Where("posts", "posts") + "missing: a JSON layout needs the pointer to its list of posts";
    return false;
  }
  if (!ReadPointer(entries, "posts", "posts", rules.Posts, problem) ||
      !ReadPointer(entries, "posts", "id", rules.Id, problem)) {
    return false;
  }
  for (std::size_t field = 0; field < kPostFieldCount; ++field) {
    const std::string key(PostFieldName(static_cast<PostField>(field)));
    if (!ReadPointer(entries, "posts", key, rules.Fields[field], problem)) return false;
  }
  // HTML by default: what the interfaces of JavaScript forums give as a post's text.
  rules.Markup[static_cast<std::size_t>(PostField::Text)] = true;
  if (const Entry* entry = Find(entries, "posts", "plain_text")) {
    rules.Markup = {};
    const std::string value = AsciiLower(entry->Value);
    std::string_view rest = value;
    while (!rest.empty()) {
      const std::size_t end = rest.find_first_of(" \t,");
      const std::string_view name = rest.substr(0, end);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      if (name.empty()) continue;
      if (name == "all") {
        rules.Markup.fill(true);
      } else if (const std::optional<PostField> field = PostFieldNamed(name)) {
        rules.Markup[static_cast<std::size_t>(*field)] = true;
      } else {
        problem = Where("posts", "plain_text") + "takes the columns whose value is HTML (floor, author, text, time, "
                  "datetime) or all";
        return false;
      }
    }
  }
  return true;
}

bool ReadJsonPages(const Entries& entries, Layout& layout, std::string& problem) {
  JsonPostRules& rules = *layout.Json;
  if (!ReadPointer(entries, "pages", "current", rules.CurrentPage, problem) ||
      !ReadPointer(entries, "pages", "last", rules.LastPage, problem) ||
      !ReadPointer(entries, "pages", "count", rules.PostCount, problem) ||
      !ReadPointer(entries, "pages", "replies", rules.ReplyCount, problem) ||
      !ReadPointer(entries, "pages", "stream", rules.Stream, problem)) {
    return false;
  }
  if (const Entry* entry = Find(entries, "pages", "per_page")) {
    if (IsDigits(entry->Value)) {
      rules.DefaultPerPage = std::stoll(entry->Value);
    } else if (!entry->Value.starts_with("/")) {
      problem = Where("pages", "per_page") + "takes a number of posts, or the JSON pointer to one";
      return false;
    } else if (!ReadPointer(entries, "pages", "per_page", rules.PerPage, problem)) {
      return false;
    }
  }
  return ReadAddressForms(entries, layout, problem);
}

// The keys of the other kind of layout are mistakes in this one.
bool KeysFitTheKind(const Entries& entries, const std::string& kind, std::string& problem) {
  for (const auto& [section, keys] : entries) {
    const std::vector<std::string> allowed = AllowedKeys(section, kind);
    for (const auto& [key, entry] : keys) {
      if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
      problem = Where(section, key) + "not a key of a " + kind + " layout (line " + std::to_string(entry.Line) + ")";
      return false;
    }
  }
  return true;
}

// "per_page": a number of posts, or a pattern (one group: the number; two groups: a link's
// post offset and its page number).
bool ReadPerPagePattern(const Entries& entries, PagerRules& pager, std::string& problem) {
  const Entry* entry = Find(entries, "pages", "per_page");
  if (entry == nullptr) return true;
  if (IsDigits(entry->Value)) {
    pager.FixedPerPage = std::stoll(entry->Value);
    return true;
  }
  Text pattern;
  if (!ReadPattern(entries, "pages", "per_page", pattern, problem)) return false;
  const int groups = GroupCount(pattern);
  if (groups != 1 && groups != 2) {
    problem = Where("pages", "per_page") + "takes a number, or a pattern of one group (the number) or two (a link's "
              "post offset and page number)";
    return false;
  }
  pager.PerPage = {entry->Value};
  return true;
}

bool ReadPages(const Entries& entries, Layout& layout, std::string& problem) {
  Text numbers;
  Text area;
  Text current;
  if (!ReadPattern(entries, "pages", "pager", numbers, problem) ||
      !ReadPattern(entries, "pages", "pager_area", area, problem) ||
      !ReadPattern(entries, "pages", "current", current, problem)) {
    return false;
  }
  PagerRules pager;
  if (!numbers.empty()) {
    // The pager's number is the text of its first group with text.
    if (GroupCount(numbers) == 0) {
      problem = Where("pages", "pager") + "needs a group (...) around the number";
      return false;
    }
    pager.Numbers = {Find(entries, "pages", "pager")->Value};
  } else if (!area.empty()) {
    problem = Where("pages", "pager_area") + "needs pager, the pattern of the page numbers in it";
    return false;
  }
  if (!area.empty()) pager.Areas = {Find(entries, "pages", "pager_area")->Value};
  if (!current.empty()) {
    if (GroupCount(current) == 0) {
      problem = Where("pages", "current") + "needs a group (...) around the number";
      return false;
    }
    pager.Current = {Find(entries, "pages", "current")->Value};
  }
  if (!ReadPerPagePattern(entries, pager, problem)) return false;
  if (!pager.Numbers.empty() || !pager.Current.empty() || !pager.PerPage.empty() || pager.FixedPerPage > 0) {
    layout.Pager = std::move(pager);
  }
  return ReadAddressForms(entries, layout, problem);
}

}  // namespace

std::optional<Layout> ParseLayoutFile(std::string_view bytes, const std::string& name, std::string& problem) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  if (bytes.find('\0') != std::string_view::npos || !engine::IsWellFormedUtf8(bytes)) {
    problem = "the file is not UTF-8 text";
    return std::nullopt;
  }
  Entries entries;
  if (!ReadEntries(bytes, entries, problem)) return std::nullopt;
  std::string kind = "regex";
  if (const Entry* type = Find(entries, "posts", "type")) kind = AsciiLower(type->Value);
  if (kind != "regex" && kind != "json") {
    problem = Where("posts", "type") + "takes regex or json";
    return std::nullopt;
  }
  if (!KeysFitTheKind(entries, kind, problem)) return std::nullopt;
  Layout layout;
  layout.Name = name;
  if (kind == "json") {
    layout.Json.emplace();
    if (!ReadJsonPosts(entries, *layout.Json, problem) || !ReadJsonPages(entries, layout, problem)) return std::nullopt;
    return layout;
  }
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
