// The posts of one thread page as watch reads them: the window's own post pattern and the
// cells it gives, and for each post the identity its element carries.
#pragma once

#include <vector>

#include "seams/text_types.h"
#include "posts/layout.h"
#include "engine/regexp_matcher.h"
#include "posts/page_posts_by_parts.h"
#include "posts/post.h"

namespace velthorn::posts {

// The posts in page order. None when the page holds no post; then `message` is what the
// window shows for that page ("获取失败，请检查网址是否有误！数量：0", code page 936).
std::vector<Post> PagePosts(const Text& page, Text& message);

// The same by a layout that reads a page by one pattern (the window's, a layout file's): its
// id group gives each post's id, else (an empty id) its time cell. A given `failure` receives
// why the pattern did not run (UTF-8), as the engine said it.
std::vector<Post> PagePosts(const Layout& layout, const Text& page, Text& message, std::string* failure = nullptr,
                            const engine::SearchChoice& search = {});

// Whether the window's pattern finds a post on the page (its first match only is looked for).
bool WindowFindsAPost(const Text& page);

}  // namespace velthorn::posts
