// Cookie merging over the text operations; name and item look-ups go through hash sets so
// that many cookies stay cheap, with the same results as the item-by-item tests.
#include "text/cookies.h"

#include <string_view>
#include <unordered_set>

#include "text/text_operations.h"

namespace velthorn {
namespace {

constexpr const char* kCookieSeparator = "; ";
constexpr const char* kDeletedSuffix = "=deleted";

// Joins items with the separator, dropping the separator after the last one.
Text JoinItems(const TextList& items, const Text& separator) {
  Text joined;
  for (const Text& item : items) joined = BytesConcat(std::move(joined), item, separator);
  return TextLeft(joined, TextLength(joined) - TextLength(separator));
}

}  // namespace

Text CookieName(const Text& item) {
  const int equalsAt = TextFind(item, "=");
  return TextTrim(equalsAt == -1 ? item : TextLeft(item, equalsAt - 1));
}

bool HasCookieNamed(const TextList& items, const Text& name) {
  for (const Text& item : items) {
    if (TextCompare(CookieName(item), name) == 0) return true;
  }
  return false;
}

int IndexOfItem(const TextList& items, const Text& text) {
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (TextCompare(items[index], text) == 0) return static_cast<int>(index + 1);
  }
  return -1;
}

Text RemoveDuplicateItems(const Text& text, const Text& separator) {
  const TextList items = TextSplit(text, separator);
  std::unordered_set<std::string_view> seen;
  TextList kept;
  for (const Text& item : items) {
    if (seen.insert(item).second) kept.push_back(item);
  }
  return JoinItems(kept, separator);
}

Text MergeCookies(Text& Cookies, Text& NewCookies) {
  Cookies = TextRemoveSpaces(Cookies);
  NewCookies = TextRemoveSpaces(NewCookies);
  const TextList old = TextSplit(Cookies, ";");
  TextList merged = TextSplit(NewCookies, ";");
  merged.reserve(merged.size() + old.size());

  // Names of the merged items so far; an old item joins only under a name not yet there.
  std::unordered_set<Text> names;
  for (const Text& item : merged) names.insert(CookieName(item));
  for (const Text& item : old) {
    if (names.insert(CookieName(item)).second) merged.push_back(item);
  }

  TextList live;
  for (const Text& item : merged) {
    if (TextCompare(TextRight(item, 8), kDeletedSuffix) != 0) live.push_back(item);
  }
  Cookies = RemoveDuplicateItems(JoinItems(live, kCookieSeparator), kCookieSeparator);
  return Cookies;
}

}  // namespace velthorn
