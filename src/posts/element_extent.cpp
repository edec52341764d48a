// A forward scan over '<': only tags of the element's own name change the depth; a tag's end
// is its first '>' outside a quoted attribute value.
#include "posts/element_extent.h"

#include <string>

namespace velthorn::posts {

namespace {

char16_t Lower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }
bool IsLetter(char16_t unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }
bool IsNameUnit(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
         unit == u'-' || unit == u':';
}

// Whether `name` (lower case) stands at `at` as a whole tag name.
bool NameAt(std::u16string_view page, std::size_t at, std::u16string_view name) {
  if (page.size() - at < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (Lower(page[at + i]) != name[i]) return false;
  }
  return at + name.size() == page.size() || !IsNameUnit(page[at + name.size()]);
}

// The position just after the tag that starts at `at` ('<'); npos when it never ends.
std::size_t TagEnd(std::u16string_view page, std::size_t at) {
  char16_t quote = 0;
  for (std::size_t i = at + 1; i < page.size(); ++i) {
    const char16_t unit = page[i];
    if (quote != 0) {
      if (unit == quote) quote = 0;
    } else if (unit == u'"' || unit == u'\'') {
      quote = unit;
    } else if (unit == u'>') {
      return i + 1;
    }
  }
  return std::u16string_view::npos;
}

// Past a comment, script or style that starts at `at`; `at` itself when none does.
std::size_t PastSkipped(std::u16string_view page, std::size_t at) {
  if (page.substr(at, 4) == u"<!--") {
    const std::size_t end = page.find(u"-->", at + 4);
    return end == std::u16string_view::npos ? page.size() : end + 3;
  }
  for (const std::u16string_view element : {std::u16string_view(u"script"), std::u16string_view(u"style")}) {
    if (!NameAt(page, at + 1, element)) continue;
    for (std::size_t close = page.find(u"</", at); close != std::u16string_view::npos;
         close = page.find(u"</", close + 2)) {
      if (NameAt(page, close + 2, element)) {
        const std::size_t end = TagEnd(page, close);
        return end == std::u16string_view::npos ? page.size() : end;
      }
    }
    return page.size();
  }
  return at;
}

}  // namespace

std::u16string ElementNameBefore(std::u16string_view page, std::size_t end) {
  if (end == 0 || end > page.size() || page[end - 1] != u'>') return {};
  if (end >= 2 && page[end - 2] == u'/') return {};
  // Back to the '<' that opens the tag; a '>' inside a quoted value is rare enough in the
  // opening tags the layouts end on, and a quote would only shorten the name found.
  const std::size_t open = page.rfind(u'<', end - 1);
  if (open == std::u16string_view::npos || open + 1 >= end || !IsLetter(page[open + 1])) return {};
  std::u16string name;
  for (std::size_t at = open + 1; at < end && IsNameUnit(page[at]); ++at) name += Lower(page[at]);
  return name;
}

std::size_t ElementContentEnd(std::u16string_view page, std::size_t contentStart, std::u16string_view name) {
  std::size_t depth = 1;
  std::size_t at = contentStart;
  while (true) {
    at = page.find(u'<', at);
    if (at == std::u16string_view::npos) return at;
    if (const std::size_t past = PastSkipped(page, at); past != at) {
      at = past;
      continue;
    }
    if (at + 1 < page.size() && page[at + 1] == u'/' && NameAt(page, at + 2, name)) {
      if (--depth == 0) return at;
      at += 2;
      continue;
    }
    if (NameAt(page, at + 1, name)) {
      const std::size_t end = TagEnd(page, at);
      if (end == std::u16string_view::npos) return end;
      if (page[end - 2] != u'/') ++depth;
      at = end;
      continue;
    }
    ++at;
  }
}

}  // namespace velthorn::posts
