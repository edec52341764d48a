// A Discuz! page is told by its generator line or its post markup, which every stock board
// writes.
#include "posts/layout_hints.h"

#include "text/text_operations.h"
#include "posts/page_rules.h"

namespace velthorn::posts {

namespace {

bool LooksLikeDiscuz(const Text& page) {
  return TextFind(page, "content=\"Discuz!", 1, true) != -1 || TextFind(page, "id=\"postmessage_", 1, true) != -1 ||
         TextFind(page, "<table id=\"pid", 1, true) != -1;
}

bool IsDiscuz(const Layout& layout) { return layout.Name == "discuz"; }

}  // namespace

std::string MissingMarkerHint(const Layout& used, const Text& firstPage) {
  if (used.Pager || IsDiscuz(used)) return {};
  const Layout& discuz = *BuiltInLayout("discuz");
  const std::optional<long long> pages = PagerNumber(*discuz.Pager, firstPage);
  if (!pages || *pages < 2 || !LooksLikeDiscuz(firstPage)) return {};
  return "the first page has no \"< N){\" marker but a Discuz! pager of " + std::to_string(*pages) +
         " pages: try --layout discuz";
}

std::string NoPostsHint(const Layout& used, const Text& page) {
  if (IsDiscuz(used) || !LooksLikeDiscuz(page)) return {};
  return "the page looks like a Discuz! page: try --layout discuz";
}

std::string OnePageAddressHint(const Layout& used, const Text& firstAddress) {
  if (!used.AddressForms.empty() || PageAddress(used, firstAddress, 2)) return {};
  return "the address has no \"-1\" where the page number goes, so it is watched as one page (write the first "
         "page's address with -1 in place of its page number, as in thread-1202-1.html)";
}

}  // namespace velthorn::posts
