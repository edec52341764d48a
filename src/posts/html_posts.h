// The posts of an HTML thread page as a built-in layout reads them: each post starts where
// the engine's templates open one (an element id such as "p123" or "post_123"), and each
// field is looked for inside that post alone, in any order and as often as a theme moves
// it, so that a field one theme leaves out cannot take another post's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/regexp_matcher.h"
#include "posts/post_field.h"

namespace velthorn::posts {

struct FieldRule {
  PostField Field;
  // Patterns of the engine's dialect (UTF-8), tried in turn inside the post: the first whose
  // first match gives text gives the field, by its first group with text.
  std::vector<std::string> Patterns;
  // The field is the whole content of the element whose opening tag ends the match (a
  // post's text with the quotes and code inside it), not a group.
  bool WholeElement = false;
};

struct HtmlPostRules {
  // Each match starts a post; its first group with text is the post's id. A post runs to
  // the next one's start, and no further than the end of the element the match opens.
  std::string Start;
  std::vector<FieldRule> Fields;
};

struct HtmlPosts {
  bool Ran = false;     // false: a pattern did not run, and Failure says why
  std::string Failure;  // UTF-8
  std::vector<PostFields> Posts;  // in page order, each field's markup removed and references decoded
};

// The posts of `page` (its text in UTF-16). Comments of the page are read as blank: a post
// that a template left in a comment is no post.
HtmlPosts ReadHtmlPosts(const HtmlPostRules& rules, std::u16string_view page, const engine::SearchChoice& search = {});

}  // namespace velthorn::posts
