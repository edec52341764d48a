// The round trip tells: what comes back other than it went in did not fit.
#include "cli/argument_text.h"

#include "text/utf8.h"

namespace velthorn::cli {

std::optional<Text> TextFromArgument(const std::string& utf8) {
  Text text = TextFromUtf8(utf8);
  if (TextToUtf8(text) != utf8) return std::nullopt;
  return text;
}

}  // namespace velthorn::cli
