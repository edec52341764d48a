// One RegexObject per page; the multiline switch stays off as ShowPosts has it, so "^" and
// "$" mean the page's ends in every layout.
#include "regex/layout_posts.h"

#include "engine/utf_conversion.h"
#include "regex/regex_object.h"
#include "regex/show_posts.h"
#include "text/markup_text.h"
#include "text/utf8.h"
#include "winapi/com/ansi_string.h"

namespace velthorn {

namespace {

// The UTF-8 of the first of `groups` whose text is not empty. Where code page 936 keeps every
// unit of a group, its text holds those very characters, so they go to UTF-8 straight from the
// engine's units; otherwise through the text, as the window would show it. A page with one
// huge cell then holds it once in UTF-16 and once in UTF-8, not in code page 936 and UTF-16
// again as well.
std::string FirstGroupWithText(RegexObject& posts, std::int32_t match, const std::vector<int>& groups) {
  for (const int group : groups) {
    const com::Variant value = posts.SubMatchString(match, group);
    const std::u16string_view units = value.AsStringView();
    if (units.empty()) continue;
    if (com::AnsiKeepsString(units)) return engine::Utf8FromUnits(units);
    const Text text = com::AnsiFromString(units);
    if (!text.empty()) return TextToUtf8(text);
  }
  return {};
}

}  // namespace

const PostLayout& WindowPostLayout() {
  static const PostLayout layout = [] {
    PostLayout window;
    window.Pattern = PostPattern();
    window.QuoteMarker = true;
    for (std::size_t cell = 0; cell < kPostCells; ++cell) window.CellGroups[cell] = {static_cast<int>(cell) + 1};
    return window;
  }();
  return layout;
}

LayoutPosts ForEachLayoutPost(const PostLayout& layout, std::string_view pageText,
                              const std::function<void(LayoutPost&& post, std::size_t posts)>& take) {
  LayoutPosts found;
  RegexObject posts;
  found.Ran = posts.Create(layout.Pattern, pageText, layout.CaseSensitive, /*MultilineMode=*/false,
                           /*FindAll=*/true, layout.QuoteMarker);
  if (!found.Ran) {
    found.Failure = posts.FailureReason();
    return found;
  }
  const std::int32_t matches = posts.MatchCount();
  for (std::int32_t match = 1; match <= matches; ++match) {
    LayoutPost post;
    post.Position = posts.MatchStart(match);
    for (std::size_t cell = 0; cell < kPostCells; ++cell) {
      std::string text = FirstGroupWithText(posts, match, layout.CellGroups[cell]);
      post.Cells[cell] = layout.Cleanups[cell] == CellCleanup::PlainText ? MarkupAsPlainText(text) : std::move(text);
    }
    post.Id = MarkupAsPlainText(FirstGroupWithText(posts, match, layout.IdGroups));
    take(std::move(post), static_cast<std::size_t>(matches));
  }
  return found;
}

LayoutPosts FindLayoutPosts(const PostLayout& layout, std::string_view pageText) {
  std::vector<LayoutPost> kept;
  LayoutPosts found = ForEachLayoutPost(layout, pageText, [&](LayoutPost&& post, std::size_t posts) {
    if (kept.empty()) kept.reserve(posts);
    kept.push_back(std::move(post));
  });
  found.Posts = std::move(kept);
  return found;
}

}  // namespace velthorn
