// Cuts of a code page 936 text, the same on every platform: a lead byte is 0x81 or above and
// takes at most the one byte after it, so a byte below 0x80 is never the first of two bytes.
#include "winapi/com/ansi_string.h"

namespace com {

namespace {

bool IsAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

}  // namespace

std::size_t AnsiCutAfter(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (IsAscii(text[at])) return at + 1;
  }
  return std::string_view::npos;
}

std::size_t AnsiLineCutAfter(std::string_view text, std::size_t from) {
  for (std::size_t feed = text.find('\n', from); feed != std::string_view::npos; feed = text.find('\n', feed + 1)) {
    // A line feed at the start or after a byte below 0x80 is a character of its own, not the
    // second byte of a lead byte's.
    if (feed == 0 || IsAscii(text[feed - 1])) return feed + 1;
  }
  return std::string_view::npos;
}

}  // namespace com
