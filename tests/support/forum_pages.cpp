// zlib reads the gzip files; the variants are made with plain string work, so that what they
// change is exactly what their names say.
#include "support/forum_pages.h"

#include <algorithm>
#include <filesystem>

#include "text/utf8.h"

#ifdef VELTHORN_FORUM_PAGES
#include <zlib.h>
#endif

namespace velthorn::testing {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(const std::string& text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

// A browser's DOM holds every table's rows in a <tbody>, and saving writes it out.
std::string WithTbody(const std::string& page) {
  std::string out;
  out.reserve(page.size() + page.size() / 16);
  for (std::size_t at = 0; at < page.size();) {
    if (StartsWithNoCase(page, at, "<table") && at + 6 < page.size() &&
        (page[at + 6] == ' ' || page[at + 6] == '>' || page[at + 6] == '\n' || page[at + 6] == '\r')) {
      const std::size_t end = page.find('>', at);
      if (end == std::string::npos) break;
      out.append(page, at, end + 1 - at);
      std::size_t next = end + 1;
      while (next < page.size() && (page[next] == ' ' || page[next] == '\r' || page[next] == '\n')) ++next;
      if (!StartsWithNoCase(page, next, "<tbody")) out += "<tbody>";
      at = end + 1;
      continue;
    }
    if (StartsWithNoCase(page, at, "</table>")) {
      std::size_t back = out.size();
      while (back > 0 && (out[back - 1] == ' ' || out[back - 1] == '\r' || out[back - 1] == '\n')) --back;
      if (back < 8 || out.compare(back - 8, 8, "</tbody>") != 0) out += "</tbody>";
    }
    out += page[at++];
  }
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One line: each run of white space with a line break in it is one space, as a reader sees it.
std::string OneLine(const std::string& page) {
  std::string out;
  out.reserve(page.size());
  for (std::size_t at = 0; at < page.size();) {
    if (!IsSpace(page[at])) {
      out += page[at++];
      continue;
    }
    std::size_t end = at;
    bool lineBreak = false;
    for (; end < page.size() && IsSpace(page[end]); ++end) {
      if (page[end] == '\n' || page[end] == '\r') lineBreak = true;
    }
    out += lineBreak ? std::string(" ") : page.substr(at, end - at);
    at = end;
  }
  return out;
}

std::string WithCrLf(const std::string& page) {
  std::string out;
  out.reserve(page.size() + page.size() / 32);
  for (std::size_t at = 0; at < page.size(); ++at) {
    if (page[at] == '\r') {
      out += "\r\n";
      if (at + 1 < page.size() && page[at + 1] == '\n') ++at;
    } else if (page[at] == '\n') {
      out += "\r\n";
    } else {
      out += page[at];
    }
  }
  return out;
}

std::string InGbk(const std::string& utf8Page) {
  std::string page = TextFromUtf8(utf8Page);
  for (const char* declared : {"charset=UTF-8", "charset=utf-8"}) {
    for (std::size_t at = page.find(declared); at != std::string::npos; at = page.find(declared, at)) {
      page.replace(at, std::string(declared).size(), "charset=gbk");
    }
  }
  return page;
}

}  // namespace

std::vector<ForumPage> RealForumPages() {
  std::vector<ForumPage> pages;
#ifdef VELTHORN_FORUM_PAGES
  if (!std::filesystem::is_directory(VELTHORN_FORUM_PAGES)) return pages;
  for (const auto& entry : std::filesystem::directory_iterator(VELTHORN_FORUM_PAGES)) {
    if (entry.path().extension() != ".gz") continue;
    ForumPage page{entry.path().stem().string(), {}};
    const gzFile file = gzopen(entry.path().string().c_str(), "rb");
    if (file == nullptr) continue;
    char buffer[1 << 16];
    for (int got; (got = gzread(file, buffer, sizeof buffer)) > 0;) page.Bytes.append(buffer, static_cast<std::size_t>(got));
    gzclose(file);
    pages.push_back(std::move(page));
  }
  std::sort(pages.begin(), pages.end(), [](const ForumPage& a, const ForumPage& b) { return a.Name < b.Name; });
#endif
  return pages;
}

const ForumPage* FindForumPage(const std::vector<ForumPage>& pages, const std::string& name) {
  for (const ForumPage& page : pages) {
    if (page.Name == name) return &page;
  }
  return nullptr;
}

const std::vector<ReadersView>& WhatReadersSee() {
  static const std::vector<ReadersView> views = {
      {"discourse-trydiscourse-1.json", "discourse", 1, 1,
       {"83", "84", "86", "226"},
       {"samsaffron", "samsaffron", "stienman", "splattne"}},
      {"discuz-onepiece-1.html", "discuz", 1, 57,
       {"664113", "664117", "664118", "664120", "664123", "664124", "664125", "664128", "664129", "664130"},
       {"鹰目", "鹰目", "鹰目", "鹰目", "鹰目", "鹰目", "asl314", "抱璞", "123456789han", "milliee"}},
      {"discuz-onepiece-2.html", "discuz", 1, 10,
       {"735608", "735610", "735618", "735621", "735622", "735623", "735627", "735630", "735631", "735636"},
       {"鹰目", "飯糰超人", "dsfgt6", "悬挂海吊灯", "shenlk", "虎蓝当家", "重情义", "重情义", "辰年志", "rimudo"}},
      {"mybb-sinisterly-1.html", "mybb", 5, 9,
       {"282585", "282587", "282593", "282595", "282620", "282623", "282644", "282647", "282666", "282671"},
       {"Lain", "Oni", "Jiggly-chan", "Oni", "Shebang", "MiS", "cr33pyguy", "Symadox", "Shebang", "Stocking"}},
      {"mybb-sinisterly-2.html", "mybb", 9, 9,
       {"297653", "297654", "297657", "297706", "297787"},
       {"MawZ", "Losi", "Senka", "Lain", "Painkiller"}},
      {"phpbb-dostips-1.html", "phpbb", 17, 27,
       {"48874", "49085", "49111", "49112", "49151", "49310", "49311", "49546", "49560", "49565", "49641", "49653", "49724", "49748", "49749"},
       {"dbenham", "colossus02", "dbenham", "dbenham", "dbenham", "colossus02", "dbenham", "dbenham", "foxidrive", "dbenham", "dbenham", "foxidrive", "brinda", "foxidrive", "Aacini"}},
      {"phpbb-dostips-2.html", "phpbb", 11, 11,
       {"49207", "49226", "49227", "49230", "49240", "49244", "50745", "50759"},
       {"aGerman", "aGerman", "foxidrive", "aGerman", "foxidrive", "aGerman", "thefeduke", "aGerman"}},
      {"smf-metin2hungary-1.html", "smf", 1, 4,
       {"487697", "487705", "487711", "487723", "490619", "491441", "492507", "502367", "502400", "503530", "504479", "509368", "509381", "510530", "514172", "514582", "516032", "516295", "517814", "517834", "518274", "519488", "532611", "532616", "532618"},
       {"empo444", "DopeMaN", "empo444", "F41RPL4Y3R", "mcbence12", "F41RPL4Y3R", "zsoktopus", "gabeszka97", "Angyalgyarto", "Powwa", "hógolyó", "SoldierGhost", "oODWCOo", "pockolin", "AGRESSOR", "csaba121", "krissz002", "zhotti", "SoldierGhost", "Cresss", "zhotti", "haveltomi", "lynix5", "Beats", "NETaLAN"}},
      {"smf-metin2hungary-2.html", "smf", 4, 4,
       {"852167", "852168", "852174", "852175", "852178", "854947", "857738", "857747", "858530"},
       {"Freeman", "republicus", "Freeman", "republicus", "Freeman", "FumioGaho", "Wexox", "Excorsim", "Charnoix"}},
      {"vbulletin-voz-1.html", "vbulletin", 1, 3,
       {"118424225", "118424397", "118424957", "118425185", "118425229", "118425289", "118425317", "118425349", "118425697", "118425845"},
       {"phutit", "nickname2606", "hero_123321", "phutit", "CW at Intel Products VN", "lubean96", "namhaicity", "WindBoomMan", "Chan0312", "namhaicity"}},
      {"vbulletin-voz-2.html", "vbulletin", 1, 3,
       {"118423585", "118423893", "118423925", "118424045", "118424297", "118424393", "118424761", "118424965", "118425169", "118425217"},
       {"tiger13", ".Unlimited.20", "con trai bac tho moc", "cba", "xTonHanhGiax", "macphan2009", "crow116ver1", "WindBoomMan", "thuyentruong.no.kia", "WindBoomMan"}},
      {"xenforo-tophope-1.html", "xenforo", 35, 35,
       {"16144", "16153", "16251"},
       {"root", "zxc.zloy", "single"}},
      {"xenforo-tophope-2.html", "xenforo", 543, 543,
       {"60039", "60040", "60081"},
       {"Носорог", "ddr721", "Shippone"}},
  };
  return views;
}

std::vector<PageVariant> PageVariants(const ReadersView& view, const std::string& bytes) {
  std::vector<PageVariant> variants = {{"as stored", bytes},
                                       {"saved by a browser", WithTbody(bytes)},
                                       {"minified to one line", OneLine(bytes)},
                                       {"with CR LF line ends", WithCrLf(bytes)}};
  if (std::string_view(view.Layout) == "discuz") variants.push_back({"in GBK", InGbk(bytes)});
  return variants;
}

}  // namespace velthorn::testing
