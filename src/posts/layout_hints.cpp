// A page's engine is told by its generator line or its engine's markers (engine_signs.h).
#include "posts/layout_hints.h"

#include "posts/engine_signs.h"
#include "posts/page_rules.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::posts {

namespace {

std::string EngineOf(const Text& page) { return EngineOfPage(com::StringFromAnsi(page)); }

}  // namespace

std::string MissingMarkerHint(const Layout& used, const Text& firstPage) {
  if (used.Pager || used.ReadsEnginePages()) return {};
  const Layout& discuz = *BuiltInLayout("discuz");
  const std::optional<long long> pages = PagerNumbers(*discuz.Pager, firstPage).Last;
  if (!pages || *pages < 2 || EngineOf(firstPage) != discuz.Name) return {};
  return "the first page has no \"< N){\" marker but a Discuz! pager of " + std::to_string(*pages) +
         " pages: try --layout discuz";
}

std::string NoPostsHint(const Layout& used, const Text& page) {
  const std::string engine = EngineOf(page);
  if (engine.empty() || engine == used.Name) return {};
  return "the page looks like a " + EngineDisplayName(engine) + " page: try --layout " + engine;
}

std::string OnePageAddressHint(const Layout& used, const Text& firstAddress) {
  if (!used.AddressForms.empty() || PageAddress(used, firstAddress, 2)) return {};
  return "the address has no \"-1\" where the page number goes, so it is watched as one page (write the first "
         "page's address with -1 in place of its page number, as in thread-1202-1.html)";
}

}  // namespace velthorn::posts
