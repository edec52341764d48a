// Positions are 1-based byte positions, as the text operations count them.
#include "http/response_header_lines.h"

#include <cctype>
#include <charconv>

#include "text/extract_between.h"
#include "text/text_operations.h"

namespace velthorn {

Text StatusTextOf(const Text& headerText) {
  const int end = TextFind(headerText, "\r\n", 10);
  if (end == -1) return {};
  return TextMid(headerText, 10, end - 10);
}

Text WithSetCookieSpelledOut(const Text& headerText) {
  return TextReplace(headerText, "Set-Cookie", "Set-Cookie", 1, -1, false);
}

std::optional<Text> CookieItemOf(const Text& line) {
  const int colon = TextFind(line, ":");
  if (colon == -1) return std::nullopt;
  const Text name = TextTrim(TextLeft(line, colon - 1));
  if (TextLength(name) != 10 || TextFind(name, "Set-Cookie", 1, true) != 1) return std::nullopt;
  if (TextFind(line, ";") != -1) return TextTrim(ExtractBetween(line, "Set-Cookie:", ";"));
  return TextTrim(TextReplace(line, "Set-Cookie:", "", 1, -1, false));
}

std::optional<Text> LocationOf(const Text& line) {
  if (TextFind(TextLeft(line, 10), "Location: ", 1, true) != 1 || TextLength(line) < 10) return std::nullopt;
  return TextMid(line, 11, TextLength(line) - 10);
}

std::optional<Text> HeaderValueOf(const Text& headerText, std::string_view name) {
  const Text wanted(name);
  for (const Text& line : TextSplit(headerText, "\r\n")) {
    const int colon = TextFind(line, ":");
    if (colon == -1) continue;
    const Text lineName = TextTrim(TextLeft(line, colon - 1));
    if (TextLength(lineName) != TextLength(wanted) || TextFind(lineName, wanted, 1, true) != 1) continue;
    return TextTrim(TextMid(line, colon + 1, TextLength(line) - colon));
  }
  return std::nullopt;
}

std::optional<std::uint64_t> DeclaredBodyLength(const Text& headerText) {
  const Text status = TextLeft(StatusTextOf(headerText), 3);
  if (status.empty() || status[0] == '1' || status == "204" || status == "304") return std::nullopt;
  std::optional<std::uint64_t> length;
  for (const Text& line : TextSplit(headerText, "\r\n")) {
    const int colon = TextFind(line, ":");
    if (colon == -1) continue;
    const Text name = TextTrim(TextLeft(line, colon - 1));
    const Text value = TextTrim(TextMid(line, colon + 1, TextLength(line) - colon));
    if (TextLength(name) == 17 && TextFind(name, "Transfer-Encoding", 1, true) == 1) return std::nullopt;
    if (TextLength(name) != 14 || TextFind(name, "Content-Length", 1, true) != 1) continue;
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || value.empty()) return std::nullopt;
    length = number;
  }
  return length;
}

}  // namespace velthorn
