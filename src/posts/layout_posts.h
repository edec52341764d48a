// The posts of a page as a layout finds them: one pattern of the RegExp dialect run once over
// the page by the matching engine, the groups that give each of the four cells and the post's
// id, and each cell's clean-up. Every reader of posts starts here (the posts command's rows,
// watch's posts); the window's own pattern is one such layout (WindowPostLayout).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/regexp_match_results.h"
#include "engine/regexp_matcher.h"
#include "seams/text_types.h"

namespace velthorn::posts {

enum class CellCleanup {
  AsFound,    // the group's text as the engine gives it, as the window shows it
  PlainText,  // markup removed, character references decoded (MarkupAsPlainText)
};

inline constexpr std::size_t kPostCells = 4;

struct PostLayout {
  Text Pattern;                // code page 936
  bool CaseSensitive = false;
  bool QuoteMarker = false;    // "#引号" in Pattern stands for a double quote
  // For each cell, the groups (from 1) that may give it: the first with text wins, none
  // leaves the cell empty.
  std::array<std::vector<int>, kPostCells> CellGroups;
  std::array<CellCleanup, kPostCells> Cleanups{};
  // The groups that give the post's id the same way; none: the layout names no id.
  std::vector<int> IdGroups;
};

// The window's pattern, options and cells exactly as ShowPosts runs them; no id.
const PostLayout& WindowPostLayout();

// One match of a layout's pattern as the engine hands it over: the text it searched, and the
// start and end of the whole match and of each group (engine::MatchResults::kUnset for a group
// that took no part), in units of that text.
struct PostMatch {
  std::u16string_view Text;
  const std::size_t* Offsets = nullptr;
  int GroupCount = 0;

  std::size_t Start(int group) const { return Offsets[2 * static_cast<std::size_t>(group)]; }
  std::size_t End(int group) const { return Offsets[2 * static_cast<std::size_t>(group) + 1]; }
  bool Participated(int group) const { return Start(group) != engine::MatchResults::kUnset; }
};

// The cell's units and its text, as PageMatches::CellUnits and CellText give them, of a match.
std::u16string_view CellUnits(const PostLayout& layout, const PostMatch& match, std::size_t cell);
std::string CellText(const PostLayout& layout, const PostMatch& match, std::size_t cell);
// The post's id in UTF-8 as PageMatches::Id gives it, of a match.
std::string IdText(const PostLayout& layout, const PostMatch& match);

// The layout's pattern in the engine's units, its quote markers replaced, and the run's
// options: the run ShowPosts makes of the window's pattern.
std::u16string PatternUnits(const PostLayout& layout);
engine::MatchOptions RunOptions(const PostLayout& layout, const engine::SearchChoice& search);

// The layout's pattern run over a page, as ShowPosts runs the window's: letter case as the
// layout says, the multiline switch off (so "^" and "$" mean the page's ends), every match.
// The cells are read from the match offsets when asked for, as stretches of the subject the
// engine searched; nothing is copied per post. Only read once made, so that the posts can be
// read on several threads at once.
class PageMatches {
 public:
  // The page text is code page 936 and only read. `search` chooses the engines, as
  // velthorn-cli's --regexp-engine does to compare them; by default the window's.
  PageMatches(PostLayout layout, std::string_view pageText, const engine::SearchChoice& search = {});

  // False: the pattern did not run, and Failure() says why (code page 936) as the engine did.
  bool Ran() const { return results_ != nullptr; }
  const Text& Failure() const { return failure_; }
  // The posts, in page order.
  std::size_t Count() const { return results_ ? results_->MatchCount() : 0; }
  const PostLayout& Layout() const { return layout_; }

  // Each reader below takes `block`, the place in the results that a reader going through
  // the posts in order keeps from call to call (0 at first): the post is then found at once.

  // The engine's units of the first of the cell's groups that has any (empty: none has).
  std::u16string_view CellUnits(std::size_t post, std::size_t cell, std::size_t& block) const;
  // The cell in UTF-8, cleaned up as the layout says: the text of the first of its groups
  // that has any, as the window shows it (code page 936), in UTF-8; where code page 936 keeps
  // every unit, straight from the units (a page with one huge cell then holds it once in
  // UTF-16 and once in UTF-8, not in code page 936 and UTF-16 again as well).
  std::string CellText(std::size_t post, std::size_t cell, std::size_t& block) const;
  // The post's id in UTF-8, as plain text; empty when the layout names none.
  std::string Id(std::size_t post, std::size_t& block) const;
  // Where the post's match starts, in UTF-16 units of the subject.
  std::size_t StartUnits(std::size_t post, std::size_t& block) const;
  // The subject the engine searched: the page text in UTF-16 (null when the pattern did not run).
  std::shared_ptr<const engine::UnitString> Subject() const;

 private:
  PostLayout layout_;
  std::shared_ptr<const engine::MatchResults> results_;
  Text failure_;
};

struct LayoutPost {
  std::array<std::string, kPostCells> Cells;  // UTF-8
  std::string Id;                             // UTF-8; empty when the layout names none
  std::int32_t Position = 0;                  // the match's 0-based byte offset in the page
};

struct LayoutPosts {
  bool Ran = false;    // false: the pattern did not run, and Failure says why when the engine did
  Text Failure;
  std::vector<LayoutPost> Posts;  // in page order
};

// Hands every post of the matches to `take` in page order, one at a time (it may move the
// post's texts away).
void ForEachLayoutPost(const PageMatches& matches, const std::function<void(LayoutPost&)>& take);

// Runs the layout's pattern over the page text (code page 936, only read) and keeps every post.
LayoutPosts FindLayoutPosts(const PostLayout& layout, std::string_view pageText, const engine::SearchChoice& search = {});

}  // namespace velthorn::posts
