// Positions are 1-based byte positions, as the text operations count them.
#include "http/response_header_lines.h"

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

}  // namespace velthorn
