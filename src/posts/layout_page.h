// The posts of one page by any layout, and what the page tells of its thread's pages: the
// window's layout and the user's regular-expression layouts read the page as the window
// reads it (code page 936), the engines' layouts read every character of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/regexp_matcher.h"
#include "posts/layout.h"
#include "posts/page_numbers.h"
#include "posts/post.h"
#include "seams/text_types.h"

namespace velthorn::posts {

struct LayoutPage {
  // False: a pattern did not run, or the page is no JSON document where the layout reads
  // JSON; Failure says why (UTF-8) when something did.
  bool Ran = false;
  std::string Failure;
  std::vector<Post> Posts;  // in page order
  // The page shown, the last page and the posts on a page, as the page tells them; by the
  // window's layout only the last page, by the first page's "< N){" marker.
  PageNumbers Numbers;
};

// `bytes` as served; `charset` the one the user names, whatever the page declares; the
// searches by the engines `search` names. None when that charset is refused.
std::optional<LayoutPage> ReadLayoutPage(const Layout& layout, std::string_view bytes,
                                         const std::optional<Text>& charset, const engine::SearchChoice& search = {});

// The same for a page whose text (code page 936) is at hand, as a fetch gives it; `bytes` for
// the layouts that read every character (empty: the page is read from its text).
LayoutPage ReadFetchedPage(const Layout& layout, const Text& page, std::string_view bytes,
                           const engine::SearchChoice& search = {});

// A post as an engine's layout read it, as every layout gives one: its four cells, its id
// (else its time) and its machine-readable time.
Post PostOf(PostFields&& fields);

}  // namespace velthorn::posts
