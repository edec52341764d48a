// The four escapes of a tab-separated cell.
#include "watch/tab_separated.h"

namespace velthorn::watch {

const char* TabSeparatedEscape(char byte) {
  switch (byte) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default: return nullptr;
  }
}

void AppendTabSeparatedCell(std::string& out, std::string_view utf8Cell) {
  for (const char byte : utf8Cell) {
    if (const char* escape = TabSeparatedEscape(byte)) {
      out += escape;
    } else {
      out += byte;
    }
  }
}

}  // namespace velthorn::watch
