// Fuzz target: MergeCookies and its helpers on random cookie texts. Input: the old cookie
// text, then (after a zero byte) the new cookies.
#include <algorithm>

#include "fuzz/fuzz_input.h"
#include "text/cookies.h"
#include "text/text_operations.h"

namespace {

using namespace velthorn;

bool IsAscii(const Text& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  Text cookies = input.TakeText();
  Text newCookies = input.TakeText();
  const bool ascii = IsAscii(cookies) && IsAscii(newCookies);

  const Text merged = MergeCookies(cookies, newCookies);
  FUZZ_CHECK(merged == cookies);
  if (!ascii) return 0;  // two-byte characters may swallow a separator byte; the rules hold per character

  FUZZ_CHECK(newCookies.find(' ') == Text::npos);
  const TextList items = TextSplit(merged, "; ");
  for (std::size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(items[i].find(' ') == Text::npos);
    FUZZ_CHECK(TextRight(items[i], 8) != "=deleted");
    FUZZ_CHECK(IndexOfItem(items, items[i]) == static_cast<int>(i) + 1);
    FUZZ_CHECK(HasCookieNamed(items, CookieName(items[i])));
  }
  // With every name once (new cookies are not tested against each other, so a name can
  // repeat) and no empty item, a merged text is its own fixed point: merging nothing into it
  // changes nothing.
  if (merged.empty() || merged.front() == ';' || merged.back() == ' ' || merged.find("; ; ") != Text::npos) return 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      if (CookieName(items[i]) == CookieName(items[j])) return 0;
    }
  }
  Text again = merged;
  Text nothing;
  FUZZ_CHECK(MergeCookies(again, nothing) == merged);
  FUZZ_CHECK(RemoveDuplicateItems(merged, "; ") == merged);
  return 0;
}
