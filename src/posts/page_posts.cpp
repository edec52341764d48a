// The window's post pattern runs exactly as ShowPosts runs it (its layout), so the cells are
// the window's; the match positions, which the list never needed, give each post its id.
// Other layouts name the group of their id.
#include "posts/page_posts.h"

#include <cstdint>

#include "posts/layout_posts.h"
#include "posts/unit_search.h"
#include "regex/regex_object.h"
#include "winapi/com/ansi_string.h"
#include "regex/show_posts.h"
#include "text/utf8.h"

namespace velthorn::posts {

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

bool WindowFindsAPost(const Text& page) {
  const PostLayout& window = WindowPostLayout();
  std::string failure;
  const auto found =
      Search(TextToUtf8(ReplaceQuoteMarkers(window.Pattern)), com::SharedStringFromAnsi(page), /*all=*/false, failure);
  return found && found->MatchCount() > 0;
}

std::vector<Post> PagePosts(const Text& page, Text& message) {
  return PagePosts(*BuiltInLayout(kDefaultLayoutName), page, message);
}

std::vector<Post> PagePosts(const Layout& layout, const Text& page, Text& message, std::string* failure,
                            const engine::SearchChoice& search) {
  const bool windows = layout.Name == kDefaultLayoutName;
  LayoutPosts found = FindLayoutPosts(layout.Posts, page, search);
  if (failure != nullptr && !found.Ran) *failure = TextToUtf8(found.Failure);
  std::vector<Post> posts;
  posts.reserve(found.Posts.size());
  for (LayoutPost& post : found.Posts) {
    Post read{std::move(post.Cells), std::move(post.Id)};
    if (windows) {
      read.Id = PostIdAt(page, post.Position < 0 ? page.size() : static_cast<std::size_t>(post.Position), read.Cells);
    } else if (read.Id.empty()) {
      read.Id = read.Cells[3];
    }
    posts.push_back(std::move(read));
  }
  // What the window says about such a page, in its own words.
  if (posts.empty()) message = found.Ran ? NoPostsMessage() : FetchFailedMessage();
  return posts;
}

}  // namespace velthorn::posts
