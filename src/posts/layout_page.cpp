// Each kind of layout has its reader: one pattern (layout_posts.h), the engine's HTML
// (html_posts.h) or its JSON (json_posts.h); the pager is read from the same text.
#include "posts/layout_page.h"

#include "engine/utf_conversion.h"
#include "posts/html_posts.h"
#include "posts/json_posts.h"
#include "posts/page_posts.h"
#include "posts/page_rules.h"
#include "posts/saved_page.h"
#include "posts/unit_search.h"
#include "regex/show_posts.h"
#include "text/utf8.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::posts {

namespace {

bool IsJsonDocument(std::u16string_view units) {
  const std::size_t first = units.find_first_not_of(u" \t\r\n\uFEFF");
  return first != std::u16string_view::npos && (units[first] == u'{' || units[first] == u'[');
}

void ReadEnginePage(const Layout& layout, std::u16string units, const engine::SearchChoice& search, LayoutPage& read) {
  if (layout.Json && (IsJsonDocument(units) || !layout.Html)) {
    JsonPosts json = ReadJsonPosts(*layout.Json, engine::Utf8FromUnits(units));
    read.Ran = json.Ran;
    read.Failure = std::move(json.Failure);
    for (PostFields& fields : json.Posts) read.Posts.push_back(PostOf(std::move(fields)));
    read.Numbers = json.Numbers;
    return;
  }
  HtmlPosts html = ReadHtmlPosts(*layout.Html, units, search);
  read.Ran = html.Ran;
  read.Failure = std::move(html.Failure);
  for (PostFields& fields : html.Posts) read.Posts.push_back(PostOf(std::move(fields)));
  if (read.Ran && layout.Pager) {
    read.Ran = ReadPageNumbers(*layout.Pager, SearchText(std::move(units)), read.Numbers, read.Failure, search);
  }
}

// The page numbers of a page read by one pattern: its layout's pager, else the window's marker.
void ReadPatternPageNumbers(const Layout& layout, const Text& page, const engine::SearchChoice& search,
                            LayoutPage& read) {
  if (layout.Pager) {
    read.Ran = ReadPageNumbers(*layout.Pager, com::SharedStringFromAnsi(page), read.Numbers, read.Failure, search);
    return;
  }
  read.Numbers.Last = FindLastPage(layout, Text(), page).Number;
}

}  // namespace

Post PostOf(PostFields&& fields) {
  Post post{{std::move(fields[PostField::Floor]), std::move(fields[PostField::Author]),
             std::move(fields[PostField::Text]), std::move(fields[PostField::Time])},
            std::move(fields.Id),
            std::move(fields[PostField::DateTime])};
  if (post.Id.empty()) post.Id = post.Cells[3];
  return post;
}

LayoutPage ReadFetchedPage(const Layout& layout, const Text& page, std::string_view bytes,
                           const engine::SearchChoice& search) {
  LayoutPage read;
  if (layout.ReadsEnginePages()) {
    ReadEnginePage(layout, bytes.empty() ? com::StringFromAnsi(page) : *PageUnits(bytes, std::nullopt), search, read);
    return read;
  }
  Text message;
  read.Posts = PagePosts(layout, page, message, &read.Failure, search);
  read.Ran = !read.Posts.empty() || message != FetchFailedMessage();
  if (read.Ran) ReadPatternPageNumbers(layout, page, search, read);
  return read;
}

std::optional<LayoutPage> ReadLayoutPage(const Layout& layout, std::string_view bytes,
                                         const std::optional<Text>& charset, const engine::SearchChoice& search) {
  if (layout.ReadsEnginePages()) {
    std::optional<std::u16string> units = PageUnits(bytes, charset);
    if (!units) return std::nullopt;
    LayoutPage read;
    ReadEnginePage(layout, std::move(*units), search, read);
    return read;
  }
  Text recoded;
  const std::optional<std::string_view> text = SavedPageText(bytes, charset, recoded);
  if (!text) return std::nullopt;
  return ReadFetchedPage(layout, Text(*text), {}, search);
}

}  // namespace velthorn::posts
