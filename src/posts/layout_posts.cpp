// The run is the one the RegExp class makes for ShowPosts (engine::FindMatches over the page
// decoded once into shared UTF-16 units, the quote markers replaced first), so a layout's
// posts are those the window would list; only the reading differs: the cells come straight
// from the match offsets, without an object or a Variant per cell.
#include "posts/layout_posts.h"

#include "engine/regexp_matcher.h"
#include "engine/utf_conversion.h"
#include "regex/regex_object.h"
#include "regex/show_posts.h"
#include "regex/subject_offsets.h"
#include "text/markup_text.h"
#include "text/utf8.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::posts {

namespace {

// The groups of a match, read alike from the results' offsets and from those the engine hands
// over as it finds them.
template <typename Match>
std::u16string_view GroupUnits(std::u16string_view text, int groupCount, const Match& match, int group) {
  if (group < 1 || group > groupCount || !match.Participated(group)) return {};
  return text.substr(match.Start(group), match.End(group) - match.Start(group));
}

template <typename Match>
std::u16string_view FirstGroupUnits(std::u16string_view text, int groupCount, const Match& match,
                                    const std::vector<int>& groups) {
  for (const int group : groups) {
    if (const std::u16string_view units = GroupUnits(text, groupCount, match, group); !units.empty()) return units;
  }
  return {};
}

template <typename Match>
std::string FirstGroupWithText(std::u16string_view text, int groupCount, const Match& match,
                               const std::vector<int>& groups) {
  for (const int group : groups) {
    const std::u16string_view units = GroupUnits(text, groupCount, match, group);
    if (units.empty()) continue;
    if (com::AnsiKeepsString(units)) return engine::Utf8FromUnits(units);
    const Text cell = com::AnsiFromString(units);
    if (!cell.empty()) return TextToUtf8(cell);
  }
  return {};
}

template <typename Match>
std::string CleanCellText(const PostLayout& layout, std::u16string_view text, int groupCount, const Match& match,
                          std::size_t cell) {
  std::string cleaned = FirstGroupWithText(text, groupCount, match, layout.CellGroups[cell]);
  if (layout.Cleanups[cell] == CellCleanup::PlainText) return MarkupAsPlainText(cleaned);
  return cleaned;
}

}  // namespace

std::u16string_view CellUnits(const PostLayout& layout, const PostMatch& match, std::size_t cell) {
  return FirstGroupUnits(match.Text, match.GroupCount, match, layout.CellGroups[cell]);
}

std::string CellText(const PostLayout& layout, const PostMatch& match, std::size_t cell) {
  return CleanCellText(layout, match.Text, match.GroupCount, match, cell);
}

std::string IdText(const PostLayout& layout, const PostMatch& match) {
  return MarkupAsPlainText(FirstGroupWithText(match.Text, match.GroupCount, match, layout.IdGroups));
}

std::u16string PatternUnits(const PostLayout& layout) {
  return com::StringFromAnsi(layout.QuoteMarker ? ReplaceQuoteMarkers(layout.Pattern) : layout.Pattern);
}

engine::MatchOptions RunOptions(const PostLayout& layout, const engine::SearchChoice& search) {
  engine::MatchOptions options;
  options.IgnoreCase = !layout.CaseSensitive;
  options.Multiline = false;
  options.Global = true;
  options.Search = search;
  return options;
}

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

PageMatches::PageMatches(PostLayout layout, std::string_view pageText, const engine::SearchChoice& search)
    : layout_(std::move(layout)) {
  std::u16string failure;
  results_ = engine::FindMatches(PatternUnits(layout_), RunOptions(layout_, search), com::SharedStringFromAnsi(pageText),
                                 failure);
  if (!results_) failure_ = com::AnsiFromString(failure);
}

std::u16string_view PageMatches::CellUnits(std::size_t post, std::size_t cell, std::size_t& block) const {
  return FirstGroupUnits(results_->Subject(), results_->GroupCount(), results_->At(post, block),
                         layout_.CellGroups[cell]);
}

std::string PageMatches::CellText(std::size_t post, std::size_t cell, std::size_t& block) const {
  return CleanCellText(layout_, results_->Subject(), results_->GroupCount(), results_->At(post, block), cell);
}

std::string PageMatches::Id(std::size_t post, std::size_t& block) const {
  return MarkupAsPlainText(
      FirstGroupWithText(results_->Subject(), results_->GroupCount(), results_->At(post, block), layout_.IdGroups));
}

std::size_t PageMatches::StartUnits(std::size_t post, std::size_t& block) const {
  return results_->At(post, block).Start(0);
}

std::shared_ptr<const engine::UnitString> PageMatches::Subject() const {
  return results_ ? results_->SharedSubject() : nullptr;
}

void ForEachLayoutPost(const PageMatches& matches, const std::function<void(LayoutPost&)>& take) {
  SubjectOffsets offsets;
  offsets.Reset(matches.Subject());
  std::size_t block = 0;
  LayoutPost post;
  for (std::size_t index = 0; index < matches.Count(); ++index) {
    for (std::size_t cell = 0; cell < kPostCells; ++cell) post.Cells[cell] = matches.CellText(index, cell, block);
    post.Id = matches.Id(index, block);
    post.Position = offsets.ByteOffset(matches.StartUnits(index, block));
    take(post);
  }
}

LayoutPosts FindLayoutPosts(const PostLayout& layout, std::string_view pageText, const engine::SearchChoice& search) {
  const PageMatches matches(layout, pageText, search);
  LayoutPosts found;
  found.Ran = matches.Ran();
  found.Failure = matches.Failure();
  found.Posts.reserve(matches.Count());
  ForEachLayoutPost(matches, [&](LayoutPost& post) { found.Posts.push_back(std::move(post)); });
  return found;
}

}  // namespace velthorn::posts
