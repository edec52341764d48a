// The post pattern runs through RegexObject exactly as ShowPosts runs it, so the cells are
// the window's; the match positions, which the list never needed, give each post its id.
#include "watch/page_posts.h"

#include <cstdint>

#include "regex/regex_object.h"
#include "regex/show_posts.h"
#include "text/utf8.h"
#include "watch/fetch_window.h"

namespace velthorn::watch {

namespace {

constexpr std::size_t kOpeningLength = sizeof("<div id=\"") - 1;

}  // namespace

std::string PostIdAt(const Text& page, std::size_t matchStart, const PostCells& cells) {
  if (matchStart < page.size() && page.size() - matchStart > kOpeningLength) {
    // The pattern allows no line break in the match, and an attribute value ends at its quote.
    const std::size_t from = matchStart + kOpeningLength;
    const std::size_t quote = page.find('"', from);
    if (quote != Text::npos && quote > from) return TextToUtf8(page.substr(from, quote - from));
  }
  return cells[3];
}

std::vector<Post> PagePosts(const Text& page, Text& message) {
  std::vector<Post> posts;
  {
    RegexObject matches;
    if (matches.Create(PostPattern(), page, /*CaseSensitive=*/false, /*MultilineMode=*/false, /*FindAll=*/true,
                       /*ReplaceQuoteMarker=*/true)) {
      const std::int32_t count = matches.MatchCount();
      posts.reserve(static_cast<std::size_t>(count));
      for (std::int32_t match = 1; match <= count; ++match) {
        Post post;
        for (std::int32_t group = 1; group <= 4; ++group) {
          post.Cells[static_cast<std::size_t>(group - 1)] = TextToUtf8(matches.SubMatchText(match, group));
        }
        std::int32_t start = -1;
        matches.MatchText(match, &start);
        post.Id = PostIdAt(page, start < 0 ? page.size() : static_cast<std::size_t>(start), post.Cells);
        posts.push_back(std::move(post));
      }
    }
  }
  if (posts.empty()) {
    // What the window says about such a page, in its own words.
    FetchWindow window;
    const ScopedWindowOperations installed(window);
    ShowPosts(page);
    message = window.Messages.empty() ? Text() : window.Messages.back();
  }
  return posts;
}

}  // namespace velthorn::watch
