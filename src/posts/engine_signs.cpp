// Markers are looked for as they are written, letter case aside; each is something only that
// engine's stock templates put on a thread page (and themes keep, since scripts depend on it).
#include "posts/engine_signs.h"

#include <array>
#include <vector>

#include "engine/utf_conversion.h"
#include "posts/saved_page.h"
#include "posts/unit_search.h"
#include "text/utf8.h"

namespace velthorn::posts {

namespace {

// Places a page with a forum engine by walking one static table, where each row ties a layout name
// to a generator name and marker strings. The first character that is not blank decides whether
// the page is JSON, and so which rows apply. An HTML page is tried by its generator meta tag and
// then by markers; a JSON page goes straight to markers. The display name and the list of signs
// come from the same table, so a new row reaches them too.
struct Engine {
  std::string_view Layout;
  std::string_view Generator;  // how a generator meta tag's content starts: the engine's own name
  std::vector<std::string_view> Markers;
  bool Json = false;  // the markers are those of a JSON document
};

// Row order matters, since the first row that fits wins. "discuz" has an HTML row and a JSON row,
// which lead to the same layout name.
const std::vector<Engine>& Engines() {
  static const std::vector<Engine> engines = {
      {"discuz", "Discuz!", {"id=\"postmessage_", "<table id=\"pid", "discuz_uid"}},
      {"phpbb", "phpBB", {"<body id=\"phpbb\"", "class=\"postprofile\""}},
      {"vbulletin", "vBulletin", {"id=\"post_message_", "vbmenu_register("}},
      {"xenforo", "XenForo", {"<html id=\"XF\"", "<html id=\"XenForo\"", "data-xf-init="}},
      {"mybb", "MyBB", {"class=\"post_body", "jscripts/general.js"}},
      {"smf", "SMF", {"smf_scripturl", "smf_theme_url"}},
      {"discourse", "Discourse", {"\"post_stream\""}, /*Json=*/true},
      {"nodebb", "NodeBB", {"\"timestampISO\""}, /*Json=*/true},
      {"discuz", "Discuz!", {"\"Variables\""}, /*Json=*/true},
  };
  return engines;
}

char16_t Lower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }

// Markers are widened char by char, so they must stay ASCII to match the page's UTF-16 units.
bool HoldsNoCase(std::u16string_view page, std::string_view marker) {
  if (marker.empty() || marker.size() > page.size()) return false;
  const char16_t first = Lower(static_cast<char16_t>(marker.front()));
  for (std::size_t at = 0; at + marker.size() <= page.size(); ++at) {
    if (Lower(page[at]) != first) continue;
    std::size_t i = 1;
    while (i < marker.size() && Lower(page[at + i]) == Lower(static_cast<char16_t>(marker[i]))) ++i;
    if (i == marker.size()) return true;
  }
  return false;
}

// Decides by the first unit that is neither blank nor a byte order mark; an empty or all-blank
// page counts as HTML.
bool IsJsonDocument(std::u16string_view page) {
  for (const char16_t unit : page) {
    if (unit == u'{' || unit == u'[') return true;
    if (unit != u' ' && unit != u'\t' && unit != u'\r' && unit != u'\n' && unit != u'\uFEFF') return false;
  }
  return false;
}

// The generator a meta tag names, either attribute first; empty when there is none.
std::string Generator(std::u16string_view page) {
  static constexpr std::string_view kPattern =
      R"re(<meta\b[^>]*?\s(?:name=["']generator["'][^>]*?\scontent=["']([^"']*)|content=["']([^"']*)["'][^>]*?\sname=["']generator["']))re";
  std::string failure;
  const auto found = Search(kPattern, SearchText(std::u16string(page.substr(0, std::min<std::size_t>(page.size(), 1 << 16)))),
                            /*all=*/false, failure);
  // A failed search and a search without a match both give an empty name, which leaves the page to
  // the markers.
  if (!found || found->MatchCount() == 0) return {};
  return engine::Utf8FromUnits(FirstGroupWithText(*found, 0));
}

}  // namespace

std::string EngineOfPage(std::u16string_view page) {
  const bool json = IsJsonDocument(page);
  if (!json) {
    const std::string generator = Generator(page);
    for (const Engine& engine : Engines()) {
      // A prefix test, so a version may follow: "phpBB 3" fits "phpBB". Letter case counts here,
      // unlike for markers.
      if (!engine.Json && generator.starts_with(engine.Generator)) {
        return std::string(engine.Layout);
      }
    }
  }
  for (const Engine& engine : Engines()) {
    // Keeps a JSON member name quoted in an HTML page's script from placing that page.
    if (engine.Json != json) continue;
    for (const std::string_view marker : engine.Markers) {
      if (HoldsNoCase(page, marker)) return std::string(engine.Layout);
    }
  }
  return {};
}

std::string EngineOfPageBytes(std::string_view bytes) {
  constexpr std::size_t kSignsBytes = std::size_t{1} << 20;
  const std::optional<std::u16string> units = PageUnits(bytes.substr(0, kSignsBytes), std::nullopt);
  return units ? EngineOfPage(*units) : std::string();
}

std::string EngineDisplayName(std::string_view layout) {
  for (const Engine& engine : Engines()) {
    if (engine.Layout == layout) return std::string(engine.Generator);
  }
  return std::string(layout);
}

std::string EngineSignsLookedFor() {
  std::string generators;
  std::string markers;
  for (const Engine& engine : Engines()) {
    // JSON rows are never matched by generator; skipping them also names "Discuz!" once.
    if (!engine.Json) generators += (generators.empty() ? "" : ", ") + std::string(engine.Generator);
    for (const std::string_view marker : engine.Markers) {
      markers += (markers.empty() ? "" : ", ") + std::string(marker) + " (" + std::string(engine.Layout) + ")";
    }
  }
  return "a generator meta tag naming " + generators + ", or the markers " + markers;
}

}  // namespace velthorn::posts
