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

engine::MatchOptions OptionsOf(const PostLayout& layout, const engine::SearchChoice& search) {
  engine::MatchOptions options;
  options.IgnoreCase = !layout.CaseSensitive;
  options.Multiline = false;
  options.Global = true;
  options.Search = search;
  return options;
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

PageMatches::PageMatches(PostLayout layout, std::string_view pageText, const engine::SearchChoice& search)
    : layout_(std::move(layout)) {
  const Text pattern = layout_.QuoteMarker ? ReplaceQuoteMarkers(layout_.Pattern) : layout_.Pattern;
  std::u16string failure;
  results_ = engine::FindMatches(com::StringFromAnsi(pattern), OptionsOf(layout_, search), com::SharedStringFromAnsi(pageText),
                                 failure);
  if (!results_) failure_ = com::AnsiFromString(failure);
}

std::u16string_view PageMatches::GroupUnits(const engine::MatchResults::Match& match, int group) const {
  if (group < 1 || group > results_->GroupCount() || !match.Participated(group)) return {};
  return results_->Subject().substr(match.Start(group), match.End(group) - match.Start(group));
}

std::string PageMatches::FirstGroupWithText(std::size_t post, const std::vector<int>& groups,
                                            std::size_t& block) const {
  const engine::MatchResults::Match match = results_->At(post, block);
  for (const int group : groups) {
    const std::u16string_view units = GroupUnits(match, group);
    if (units.empty()) continue;
    if (com::AnsiKeepsString(units)) return engine::Utf8FromUnits(units);
    const Text text = com::AnsiFromString(units);
    if (!text.empty()) return TextToUtf8(text);
  }
  return {};
}

std::u16string_view PageMatches::CellUnits(std::size_t post, std::size_t cell, std::size_t& block) const {
  const engine::MatchResults::Match match = results_->At(post, block);
  for (const int group : layout_.CellGroups[cell]) {
    if (const std::u16string_view units = GroupUnits(match, group); !units.empty()) return units;
  }
  return {};
}

std::string PageMatches::CellText(std::size_t post, std::size_t cell, std::size_t& block) const {
  std::string text = FirstGroupWithText(post, layout_.CellGroups[cell], block);
  if (layout_.Cleanups[cell] == CellCleanup::PlainText) return MarkupAsPlainText(text);
  return text;
}

std::string PageMatches::Id(std::size_t post, std::size_t& block) const {
  return MarkupAsPlainText(FirstGroupWithText(post, layout_.IdGroups, block));
}

std::size_t PageMatches::StartUnits(std::size_t post, std::size_t& block) const {
  return results_->At(post, block).Start(0);
}

std::shared_ptr<const engine::UnitString> PageMatches::Subject() const {
  return results_ ? results_->SharedSubject() : nullptr;
}

LayoutPosts FindLayoutPosts(const PostLayout& layout, std::string_view pageText, const engine::SearchChoice& search) {
  const PageMatches matches(layout, pageText, search);
  LayoutPosts found;
  found.Ran = matches.Ran();
  found.Failure = matches.Failure();
  SubjectOffsets offsets;
  offsets.Reset(matches.Subject());
  found.Posts.reserve(matches.Count());
  std::size_t block = 0;
  for (std::size_t index = 0; index < matches.Count(); ++index) {
    LayoutPost& post = found.Posts.emplace_back();
    for (std::size_t cell = 0; cell < kPostCells; ++cell) post.Cells[cell] = matches.CellText(index, cell, block);
    post.Id = matches.Id(index, block);
    post.Position = offsets.ByteOffset(matches.StartUnits(index, block));
  }
  return found;
}

}  // namespace velthorn::posts
