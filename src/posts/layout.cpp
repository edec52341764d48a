// The two built-in layouts. Discuz! X3's markup, as its stock template writes a post:
// <table id="pidP"> opens the post; the first <div class="pi"> holds the author (a link of
// class "xw1", or "匿名" alone); the floor is the link id="postnumP"; the time stands in
// <em id="authorpostonP">发表于 …</em>, inside <span title="TIME"> where the page shows a
// relative time; the text is <td class="t_f" id="postmessage_P">, or <div class="locked">
// for a blocked post. Each gap crosses line breaks, as a post spans many lines.
#include "posts/layout.h"

#include "text/utf8.h"

namespace velthorn::posts {

namespace {

Layout Velthorn() {
  Layout layout;
  layout.Name = std::string(kDefaultLayoutName);
  layout.Posts = WindowPostLayout();
  return layout;
}

Layout Discuz() {
  Layout layout;
  layout.Name = "discuz";
  layout.Posts.Pattern = TextFromUtf8(
      R"re(<table id="pid(\d+)"[\s\S]*?<div class="pi">([\s\S]*?)</div>)re"
      R"re([\s\S]*?id="postnum\d+"[^>]*>([\s\S]*?)</a>)re"
      R"re([\s\S]*?<em id="authorposton\d+">(?:发表于 )?(?:<span title="([^"]*)">[\s\S]*?</span>|([\s\S]*?))</em>)re"
      R"re([\s\S]*?(?:<td class="t_f" id="postmessage_\d+">([\s\S]*?)</td></tr></table>\s*</?div)re"
      R"re(|<div class="locked">([\s\S]*?)</div>))re");
  // The window's columns: floor, author, text, time.
  layout.Posts.CellGroups = {{{3}, {2}, {6, 7}, {4, 5}}};
  layout.Posts.Cleanups = {CellCleanup::PlainText, CellCleanup::PlainText, CellCleanup::PlainText,
                           CellCleanup::PlainText};
  layout.Posts.IdGroups = {1};
  // The pager above and below the posts: its links (either address form), the "... 12" of
  // its last link and its "共 12 页".
  layout.Pager = PagerRule{TextFromUtf8(R"re(<div class="pg">[\s\S]*?</div>)re"),
                           TextFromUtf8(R"re(class="last"[^>]*>\D*?(\d+)|[?&;]page=(\d+))re"
                                        R"re(|thread-\d+-(\d+)-\d+\.html|共 (\d+) 页)re")};
  layout.AddressForms = {
      {R"re((thread-\d+-)\d+(-\d+\.html))re", "$1{page}$2"},
      {R"re(([?&]page=)\d+)re", "$1{page}"},
      {R"re(([?&]tid=\d+))re", "$1&page={page}"},
  };
  return layout;
}

}  // namespace

const Layout* BuiltInLayout(std::string_view name) {
  static const Layout velthorn = Velthorn();
  static const Layout discuz = Discuz();
  if (name == velthorn.Name) return &velthorn;
  if (name == discuz.Name) return &discuz;
  return nullptr;
}

std::string BuiltInLayoutNames() { return std::string(kDefaultLayoutName) + ", discuz"; }

}  // namespace velthorn::posts
