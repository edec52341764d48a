// The window's post pattern runs exactly as ShowPosts runs it (its layout), so the cells are
// the window's; the match positions, which the list never needed, give each post its id.
// Other layouts name the group of their id.
#include "posts/page_posts.h"

#include <optional>

#include "posts/layout_posts.h"
#include "posts/page_posts_by_parts.h"
#include "posts/unit_search.h"
#include "regex/regex_object.h"
#include "winapi/com/ansi_string.h"
#include "regex/show_posts.h"
#include "text/utf8.h"

namespace velthorn::posts {

bool WindowFindsAPost(const Text& page) {
  const PostLayout& window = WindowPostLayout();
  if (const std::optional<bool> byParts = FindsAPostByParts(window, page)) return *byParts;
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
  const PostIdentity identity =
      layout.Name == kDefaultLayoutName ? PostIdentity::OpeningIdAttribute : PostIdentity::IdGroups;
  PagePostsRead found = ReadPagePosts(layout.Posts, page, identity, search);
  if (failure != nullptr && !found.Ran) *failure = TextToUtf8(found.Failure);
  std::vector<Post> posts = std::move(found.Posts);
  // What the window says about such a page, in its own words.
  if (posts.empty()) message = found.Ran ? NoPostsMessage() : FetchFailedMessage();
  return posts;
}

}  // namespace velthorn::posts
