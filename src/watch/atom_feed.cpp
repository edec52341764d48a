// Written with a fixed layout of lines and read back by a strict reader of that layout alone:
// the file is ours, so anything else in it is a file we did not write, and is left alone.
#include "watch/atom_feed.h"

#include <ctime>
#include <random>
#include <unordered_set>

#include "runtime/whole_file.h"
#include "watch/shared_file.h"

namespace velthorn::watch {

namespace {

// Keeps a feed as a file of fixed lines: AddToFeedFile takes the file's lock, parses the old
// document, merges the new entries in front and replaces the file. Writer and reader mirror each
// other: FeedHead and EntryText put down the lines that ParseFeed and ReadEntry expect, in the
// same order, and Escaped keeps each text on one line, which Lines depends on. The declaration,
// opening, author and generator strings are compared exactly on reading, so changing one makes
// existing feed files be refused.
constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr const char* kFeedOpen = "<feed xmlns=\"http://www.w3.org/2005/Atom\">";
constexpr const char* kFeedAuthor = "<author><name>velthorn-cli watch</name></author>";
constexpr const char* kGenerator = "<generator>velthorn-cli watch</generator>";
constexpr std::string_view kFeedClose = "</feed>\n";
constexpr const char* kDefaultTitle = "velthorn-cli watch: new posts";
// The largest feed file read back; a feed is written no larger, so that it always is.
constexpr std::size_t kMaxFeedBytes = std::size_t{64} << 20;
// A page's title stands in every entry of its posts, and a page is not ours: a title, an
// author and a text longer than these are cut, so that one page cannot swell the feed.
constexpr std::size_t kMaxTitleBytes = 1024;
constexpr std::size_t kMaxContentBytes = std::size_t{1} << 20;
constexpr std::string_view kEllipsis = "…";

// The code point of the UTF-8 sequence at `at` and its length; length 0 for a broken one.
char32_t NextCodePoint(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) {
    length = 0;
    return 0;
  }
  // 0x7F >> length leaves the payload bits of a longer sequence's lead byte, 0x0F for three bytes.
  // E2 80 A6 starts at 2, becomes 0x80 and ends as 0x2026.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      length = 0;
      return 0;
    }
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // E0 80 AF would decode to 0x2F, a second spelling of a one-byte character, and is refused.
  // Two-byte forms need no test, since the leads C0 and C1 got length 0.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) length = 0;
  return code;
}

bool AllowedInXml(char32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
}

// Escaped for an element's text or an attribute value, on one line; characters XML forbids
// (and broken UTF-8) left out.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    const char32_t code = NextCodePoint(text, at, length);
    if (length == 0) {
      // Only one byte is dropped, so a good sequence that starts right after it is still found.
      ++at;
      continue;
    }
    if (AllowedInXml(code)) {
      // Line breaks must become references, or one text would take several lines and ParseFeed
      // would refuse the file.
      switch (code) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out.append(text, at, length);
      }
    }
    at += length;
  }
  return out;
}

// The text of what Escaped wrote; false for anything it does not write.
bool Unescaped(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    // Escaped leaves none of these three bare, so they mark a text it did not write.
    if (c == '<' || c == '>' || c == '"') return false;
    if (c != '&') {
      out += c;
      ++at;
      continue;
    }
    const std::size_t end = text.find(';', at);
    if (end == std::string_view::npos) return false;
    // Only the names Escaped uses are known; another reference that XML allows, such as #65,
    // fails.
    const std::string_view name = text.substr(at + 1, end - at - 1);
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "#9") out += '\t';
    else if (name == "#10") out += '\n';
    else if (name == "#13") out += '\r';
    else return false;
    at = end + 1;
  }
  return true;
}

// The text cut to at most `most` bytes and "…", never inside a UTF-8 sequence; as it is when
// it fits.
std::string Shortened(std::string_view text, std::size_t most) {
  if (text.size() <= most) return std::string(text);
  // most must be at least the size of the ellipsis, or the subtraction wraps. The loop below moves
  // the cut back off continuation bytes, so a character that straddles it goes whole.
  std::size_t end = most - kEllipsis.size();
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + std::string(kEllipsis);
}

std::string Element(std::string_view indent, std::string_view name, std::string_view text) {
  return std::string(indent) + "<" + std::string(name) + ">" + Escaped(text) + "</" + std::string(name) + ">\n";
}

// Reads the lines of the document one at a time, each without its indentation.
class Lines {
 public:
  // Holds only a view, so the document must outlive the reader and the lines it hands out.
  explicit Lines(std::string_view document) : rest_(document) {}
  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// "<name>TEXT</name>" into `text`.
bool ReadElement(Lines& lines, std::string_view name, std::string& text) {
  std::string_view line;
  std::string open = "<";
  open.append(name).append(">");
  std::string close = "</";
  close.append(name).append(">");
  // A failed read has already used up the line, so a caller cannot try another element in its
  // place.
  if (!lines.Next(line) || !line.starts_with(open) || !line.ends_with(close) || line.size() < open.size() + close.size()) {
    return false;
  }
  return Unescaped(line.substr(open.size(), line.size() - open.size() - close.size()), text);
}

bool ReadLine(Lines& lines, std::string_view expected) {
  std::string_view line;
  return lines.Next(line) && line == expected;
}

// Starts after the entry's opening line, which ParseFeed has taken, and follows the order in which
// EntryText writes. On failure entry is left partly filled.
bool ReadEntry(Lines& lines, FeedEntry& entry) {
  if (!ReadElement(lines, "id", entry.Id) || !ReadElement(lines, "title", entry.Title)) return false;
  std::string_view line;
  constexpr std::string_view kLinkOpen = "<link rel=\"alternate\" href=\"";
  constexpr std::string_view kLinkClose = "\"/>";
  // The opening ends with a quote and the closing begins with one, so a single quote could match
  // both; without the size test the length given to substr would then wrap.
  if (!lines.Next(line) || !line.starts_with(kLinkOpen) || !line.ends_with(kLinkClose) ||
      line.size() < kLinkOpen.size() + kLinkClose.size() ||
      !Unescaped(line.substr(kLinkOpen.size(), line.size() - kLinkOpen.size() - kLinkClose.size()), entry.Link)) {
    return false;
  }
  if (!ReadElement(lines, "updated", entry.Updated) || !lines.Next(line)) return false;
  constexpr std::string_view kAuthorOpen = "<author><name>";
  constexpr std::string_view kAuthorClose = "</name></author>";
  // The author line is left out for an empty author, so this line may already be the content.
  // After an author, the content must be on the next line.
  if (line.starts_with(kAuthorOpen)) {
    if (!line.ends_with(kAuthorClose) || line.size() < kAuthorOpen.size() + kAuthorClose.size() ||
        !Unescaped(line.substr(kAuthorOpen.size(), line.size() - kAuthorOpen.size() - kAuthorClose.size()),
                   entry.Author)) {
      return false;
    }
    if (!lines.Next(line)) return false;
  }
  constexpr std::string_view kContentOpen = "<content type=\"text\">";
  constexpr std::string_view kContentClose = "</content>";
  if (!line.starts_with(kContentOpen) || !line.ends_with(kContentClose) ||
      line.size() < kContentOpen.size() + kContentClose.size() ||
      !Unescaped(line.substr(kContentOpen.size(), line.size() - kContentOpen.size() - kContentClose.size()),
                 entry.Content)) {
    return false;
  }
  return ReadLine(lines, "</entry>");
}

std::string NewFeedId() {
  std::random_device random;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string id = "urn:uuid:";
  for (int i = 0; i < 32; ++i) {
    int value = digit(random);
    if (i == 12) value = 4;                 // version 4: random
    // A drawn 13 becomes 9 here; the digit ends up as one of 8, 9, a and b.
    if (i == 16) value = 8 | (value & 3);   // the RFC 4122 variant
    id += "0123456789abcdef"[value];
    if (i == 7 || i == 11 || i == 15 || i == 19) id += '-';
  }
  return id;
}

bool IsIriCharacter(unsigned char c) {
  return c > 0x20 && c != 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' && c != '`' &&
         c != '{' && c != '|' && c != '}';
}

// Bytes from 0x80 up stay as they are. A percent sign is encoded in both modes, so a%20b becomes
// a%2520b and stays apart from "a b", which becomes a%20b. A slash stays with keepReserved and
// becomes %2F without it. Ids stored in feed files depend on these rules: a change could make
// known posts look new.
void AppendPercentEncoded(std::string& out, std::string_view text, bool keepReserved) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (unreserved || byte >= 0x80 || (keepReserved && IsIriCharacter(byte) && byte != '%' && byte != '#')) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
}

std::string FeedHead(const Feed& feed) {
  std::string out = std::string(kXmlDeclaration) + "\n" + kFeedOpen + "\n";
  out += Element("  ", "title", feed.Title);
  out += Element("  ", "id", feed.Id);
  out += Element("  ", "updated", feed.Updated);
  out += std::string("  ") + kFeedAuthor + "\n  " + kGenerator + "\n";
  return out;
}

std::string EntryText(const FeedEntry& entry) {
  std::string out = "  <entry>\n";
  out += Element("    ", "id", entry.Id);
  out += Element("    ", "title", entry.Title);
  out += "    <link rel=\"alternate\" href=\"" + Escaped(entry.Link) + "\"/>\n";
  out += Element("    ", "updated", entry.Updated);
  if (!entry.Author.empty()) out += "    <author><name>" + Escaped(entry.Author) + "</name></author>\n";
  out += "    <content type=\"text\">" + Escaped(entry.Content) + "</content>\n";
  out += "  </entry>\n";
  return out;
}

// The document of the newest entries that stay within what is read back; the others go.
std::string BoundedFeedDocument(Feed& feed) {
  std::string out = FeedHead(feed);
  std::size_t kept = 0;
  for (; kept < feed.Entries.size(); ++kept) {
    const std::string entry = EntryText(feed.Entries[kept]);
    // The closing line is counted in, so that the finished document can be read back. Entries
    // stand newest first, so stopping at the first that does not fit drops it and all older ones.
    if (out.size() + entry.size() + kFeedClose.size() > kMaxFeedBytes) break;
    out += entry;
  }
  feed.Entries.resize(kept);
  out += kFeedClose;
  return out;
}

}  // namespace

std::string FeedDocument(const Feed& feed) {
  std::string out = FeedHead(feed);
  for (const FeedEntry& entry : feed.Entries) out += EntryText(entry);
  out += kFeedClose;
  return out;
}

bool ParseFeed(std::string_view document, Feed& feed, std::string& problem) {
  // Cleared first, so after a failure feed holds what was read up to there and not its old
  // contents.
  feed = Feed();
  Lines lines(document);
  bool ok = ReadLine(lines, kXmlDeclaration) && ReadLine(lines, kFeedOpen) && ReadElement(lines, "title", feed.Title) &&
            ReadElement(lines, "id", feed.Id) && ReadElement(lines, "updated", feed.Updated) &&
            ReadLine(lines, kFeedAuthor) && ReadLine(lines, kGenerator);
  std::string_view line;
  // Ends with line holding the first line that does not open an entry, or with ok false when an
  // entry is bad or the lines run out.
  while (ok && (ok = lines.Next(line)) && line == "<entry>") {
    FeedEntry entry;
    ok = ReadEntry(lines, entry);
    feed.Entries.push_back(std::move(entry));
  }
  // A document cut short before its closing line fails through ok or line, and anything after that
  // line fails through AtEnd.
  if (!ok || line != "</feed>" || !lines.AtEnd()) {
    problem = "it is not a feed that velthorn-cli watch wrote";
    return false;
  }
  return true;
}

std::string FeedEntryId(std::string_view threadAddress, std::string_view postIdentity) {
  std::string id;
  // Without a fragment, find gives npos and the whole address is taken. The address page#top and
  // the identity 7 give page#post-7; a # inside the identity is encoded, so the id holds just one.
  AppendPercentEncoded(id, threadAddress.substr(0, threadAddress.find('#')), /*keepReserved=*/true);
  id += "#post-";
  AppendPercentEncoded(id, postIdentity, /*keepReserved=*/false);
  return id;
}

std::string FeedEntryTitle(std::string_view pageTitle, std::string_view author) {
  std::string title = Shortened(pageTitle, kMaxTitleBytes);
  if (!author.empty()) title += ": " + Shortened(author, kMaxTitleBytes);
  return title;
}

std::string FeedTime(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

bool AddToFeedFile(const std::string& file, const std::vector<FeedEntry>& added, std::size_t keep,
                   const std::string& updated, std::string& problem, std::chrono::milliseconds wait) {
  SharedFile shared(file, "the feed");
  // The lock comes before the read: a run that read first could write back a list without the
  // entries another run added in between.
  if (shared.Take(wait, problem) != SharedFile::Taking::Taken) return false;
  Feed feed;
  WholeFile bytes;
  std::string reason;
  // A good file, an empty one and a missing one all go on to the merge. Any other outcome returns
  // before the replacement, so the old file stays.
  if (bytes.Read(shared.Target(), kMaxFeedBytes, reason)) {
    if (!bytes.Bytes().empty() && !ParseFeed(bytes.Bytes(), feed, reason)) {
      problem = "the feed " + file + " is left as it is: " + reason;
      return false;
    }
  } else if (!bytes.Missing()) {
    problem = "cannot read the feed " + file + ": " + reason;
    return false;
  }
  // An id that was read back is kept, since feed readers tell feeds apart by it.
  if (feed.Id.empty()) {
    feed.Id = NewFeedId();
    feed.Title = kDefaultTitle;
  }
  std::unordered_set<std::string> known;
  for (const FeedEntry& entry : feed.Entries) known.insert(entry.Id);
  std::vector<FeedEntry> entries;
  // added runs oldest first but the feed newest first, so it is walked backwards: adding 4, 5 to a
  // feed of 3, 2, 1 gives 5, 4, 3, 2, 1.
  for (auto entry = added.rbegin(); entry != added.rend(); ++entry) {
    // insert also fails for an id met earlier in this walk, so of two added entries with one id
    // the later is kept, while one already in the file wins over both. An entry that has dropped
    // out of the file is no longer known and would come in again.
    if (!known.insert(entry->Id).second) continue;
    FeedEntry shortened = *entry;
    shortened.Title = Shortened(entry->Title, kMaxTitleBytes);
    shortened.Author = Shortened(entry->Author, kMaxTitleBytes);
    shortened.Content = Shortened(entry->Content, kMaxContentBytes);
    entries.push_back(std::move(shortened));
  }
  entries.insert(entries.end(), std::make_move_iterator(feed.Entries.begin()),
                 std::make_move_iterator(feed.Entries.end()));
  // The oldest stand last, so they go first: a keep of 4 would drop entry 1 from the example
  // above.
  if (entries.size() > keep) entries.resize(keep);
  feed.Entries = std::move(entries);
  feed.Updated = updated;
  // The file is replaced even when nothing new came in, with the new Updated time. The size limit
  // may drop further entries that keep let through.
  return shared.Replace(BoundedFeedDocument(feed), NewFileReaders::AsTheUmaskSays, problem);
}

}  // namespace velthorn::watch
