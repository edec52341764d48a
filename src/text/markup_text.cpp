// One pass over the markup for the tags and white space, then the references are decoded
// (so that an escaped "&lt;b&gt;" stays text) and the lines tidied.
#include "text/markup_text.h"

#include <array>

#include "text/html_entities.h"

namespace velthorn {

namespace {

bool IsMarkupSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Where a tag that starts at 0 ends (after its '>'), quoted attribute values stepped over;
// npos when it never ends.
std::size_t TagEnd(std::string_view text) {
  char quote = 0;
  for (std::size_t at = 1; at < text.size(); ++at) {
    const char c = text[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return at + 1;
    }
  }
  return std::string_view::npos;
}

// A <br> always breaks the line; a block's edge only ends a line that has begun.
enum class TagEffect { Nothing, LineBreak, BlockEdge, Space };

TagEffect EffectOf(std::string_view tag) {
  std::size_t at = 1;
  if (at < tag.size() && tag[at] == '/') ++at;
  std::string name;
  while (at < tag.size() && (IsAsciiLetter(tag[at]) || (tag[at] >= '0' && tag[at] <= '9')) && name.size() < 16) {
    name += Lower(tag[at++]);
  }
  if (name == "br") return TagEffect::LineBreak;
  // A quote's "NAME wrote:" (<cite>) stands on its own line in every forum's style.
  static constexpr std::array<std::string_view, 28> kBlocks = {
      "p", "div", "li", "tr", "blockquote", "table", "ul", "ol", "dl", "dd", "dt", "hr", "pre", "cite",
      "h1", "h2", "h3", "h4", "h5", "h6", "article", "section", "aside", "header", "footer", "figure",
      "figcaption", "details"};
  for (std::string_view block : kBlocks) {
    if (name == block) return TagEffect::BlockEdge;
  }
  return name == "td" || name == "th" ? TagEffect::Space : TagEffect::Nothing;
}

// The length of a script or style element (or a comment) that starts at 0; 0 when none does.
std::size_t SkippedElement(std::string_view text) {
  if (text.starts_with("<!--")) {
    const std::size_t end = text.find("-->", 4);
    return end == std::string_view::npos ? text.size() : end + 3;
  }
  for (std::string_view element : {std::string_view("script"), std::string_view("style")}) {
    if (!StartsWithNoCase(text.substr(1), element)) continue;
    const std::size_t after = 1 + element.size();
    if (after < text.size() && !IsMarkupSpace(text[after]) && text[after] != '>' && text[after] != '/') continue;
    const std::string closing = "</" + std::string(element);
    for (std::size_t at = text.find("</", after); at != std::string_view::npos; at = text.find("</", at + 2)) {
      if (!StartsWithNoCase(text.substr(at), closing)) continue;
      const std::size_t end = text.find('>', at);
      return end == std::string_view::npos ? text.size() : end + 1;
    }
    return text.size();
  }
  return 0;
}

class LineBuilder {
 public:
  void Space() { pendingSpace_ = true; }
  void Break() {
    pendingSpace_ = false;
    out_ += '\n';
  }
  void EndLine() {
    if (!out_.empty() && out_.back() != '\n') Break();
    pendingSpace_ = false;
  }
  void Append(std::string_view text) {
    if (pendingSpace_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
    pendingSpace_ = false;
    out_ += text;
  }
  std::string& Text() { return out_; }

 private:
  std::string out_;
  bool pendingSpace_ = false;
};

std::string TidyLines(std::string_view text) {
  std::string out;
  bool blankPending = false;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (line.empty()) {
      blankPending = !out.empty();
    } else {
      if (!out.empty()) out += blankPending ? "\n\n" : "\n";
      blankPending = false;
      out += line;
    }
    at = end + 1;
  }
  return out;
}

}  // namespace

std::string MarkupAsPlainText(std::string_view utf8) {
  LineBuilder lines;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const char c = utf8[at];
    if (IsMarkupSpace(c)) {
      lines.Space();
      ++at;
      continue;
    }
    if (c == '<' && at + 1 < utf8.size() &&
        (IsAsciiLetter(utf8[at + 1]) || utf8[at + 1] == '/' || utf8[at + 1] == '!' || utf8[at + 1] == '?')) {
      const std::string_view rest = utf8.substr(at);
      if (const std::size_t skipped = SkippedElement(rest)) {
        at += skipped;
        continue;
      }
      const std::size_t end = TagEnd(rest);
      if (end != std::string_view::npos) {
        switch (EffectOf(rest.substr(0, end))) {
          case TagEffect::LineBreak: lines.Break(); break;
          case TagEffect::BlockEdge: lines.EndLine(); break;
          case TagEffect::Space: lines.Space(); break;
          case TagEffect::Nothing: break;
        }
        at += end;
        continue;
      }
    }
    std::size_t run = at + 1;
    while (run < utf8.size() && !IsMarkupSpace(utf8[run]) && utf8[run] != '<') ++run;
    lines.Append(utf8.substr(at, run - at));
    at = run;
  }
  // U+00A0, the non-breaking space, is a plain space, but one the tidying of lines keeps:
  // it indents as the page shows it.
  const std::string tidy = TidyLines(DecodeHtmlEntities(lines.Text()));
  std::string spaced;
  spaced.reserve(tidy.size());
  for (std::size_t i = 0; i < tidy.size(); ++i) {
    if (tidy.compare(i, 2, "\xC2\xA0") == 0) {
      spaced += ' ';
      ++i;
    } else {
      spaced += tidy[i];
    }
  }
  return spaced;
}

}  // namespace velthorn
