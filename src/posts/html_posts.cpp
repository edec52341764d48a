// One search for the posts' starts over the whole page; then each field's patterns over the
// post's own stretch of the page, so a lazy gap of one field never runs into the next post.
#include "posts/html_posts.h"

#include "engine/utf_conversion.h"
#include "posts/element_extent.h"
#include "posts/unit_search.h"
#include "text/markup_text.h"
#include "text/utf8.h"

namespace velthorn::posts {

namespace {

// The page with every comment's units turned to spaces: offsets stay those of the page.
std::u16string WithoutComments(std::u16string_view page) {
  std::u16string blank(page);
  for (std::size_t open = blank.find(u"<!--"); open != std::u16string::npos; open = blank.find(u"<!--", open)) {
    const std::size_t close = blank.find(u"-->", open + 4);
    const std::size_t end = close == std::u16string::npos ? blank.size() : close + 3;
    blank.replace(open, end - open, end - open, u' ');
    open = end;
  }
  return blank;
}

// The end of the post that starts with the match [start, matchEnd) and may run up to `limit`.
std::size_t PostEnd(std::u16string_view page, std::size_t matchEnd, std::size_t limit) {
  const std::u16string name = ElementNameBefore(page, matchEnd);
  if (name.empty()) return limit;
  const std::size_t contentEnd = ElementContentEnd(page.substr(0, limit), matchEnd, name);
  // An element that closes at once (SMF's <a id="msg1"></a>) only marks where the post begins.
  if (contentEnd == std::u16string_view::npos || contentEnd == matchEnd) return limit;
  return contentEnd;
}

std::string PlainText(std::u16string_view units) { return MarkupAsPlainText(engine::Utf8FromUnits(units)); }

// The field inside one post; empty when no pattern of the rule finds text there.
bool ReadField(const FieldRule& rule, const std::shared_ptr<const engine::UnitString>& post,
               const engine::SearchChoice& search, std::string& value, std::string& failure) {
  for (const std::string& pattern : rule.Patterns) {
    const std::shared_ptr<const engine::MatchResults> found = Search(pattern, post, /*all=*/false, failure, search);
    if (!found) return false;
    if (found->MatchCount() == 0) continue;
    std::u16string_view text;
    if (rule.WholeElement) {
      const std::u16string_view units = post->View();
      const std::size_t contentStart = found->End(0, 0);
      const std::u16string name = ElementNameBefore(units, contentStart);
      if (name.empty()) continue;
      const std::size_t contentEnd = ElementContentEnd(units, contentStart, name);
      text = units.substr(contentStart, contentEnd == std::u16string_view::npos ? units.npos : contentEnd - contentStart);
    } else {
      text = FirstGroupWithText(*found, 0);
    }
    value = PlainText(text);
    if (!value.empty()) return true;
  }
  return true;
}

}  // namespace

HtmlPosts ReadHtmlPosts(const HtmlPostRules& rules, std::u16string_view page, const engine::SearchChoice& search) {
  HtmlPosts read;
  const std::shared_ptr<const engine::UnitString> subject = SearchText(WithoutComments(page));
  const std::u16string_view units = subject->View();
  const std::shared_ptr<const engine::MatchResults> starts =
      Search(rules.Start, subject, /*all=*/true, read.Failure, search);
  if (!starts) return read;
  const std::size_t count = starts->MatchCount();
  read.Posts.reserve(count);
  std::size_t block = 0;
  for (std::size_t match = 0; match < count; ++match) {
    const engine::MatchResults::Match found = starts->At(match, block);
    const std::size_t limit = match + 1 < count ? starts->Start(match + 1, 0) : units.size();
    const std::size_t end = PostEnd(units, found.End(0), limit);
    const std::shared_ptr<const engine::UnitString> post =
        SearchText(std::u16string(units.substr(found.Start(0), end - found.Start(0))));
    PostFields fields;
    fields.Id = PlainText(FirstGroupWithText(*starts, match));
    for (const FieldRule& rule : rules.Fields) {
      if (!ReadField(rule, post, search, fields[rule.Field], read.Failure)) return read;
    }
    read.Posts.push_back(std::move(fields));
  }
  read.Ran = true;
  return read;
}

}  // namespace velthorn::posts
