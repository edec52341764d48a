// The code page work is the code page stand-in's (ICU underneath); invalid input never
// stops a request.
#include "winapi/winhttp/wire_text.h"

#include "engine/utf_conversion.h"
#include "winapi/codepage/code_page_936.h"

namespace standin::winhttp {

std::string WireBytes(std::u16string_view text) { return EncodeCodePage936(text); }

std::u16string WireText(std::string_view bytes) { return DecodeCodePage936(bytes); }

std::string EscapedUtf8(std::u16string_view text) {
  const std::string utf8 = engine::Utf8FromUnits(text);
  std::string escaped;
  escaped.reserve(utf8.size());
  constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char byte : utf8) {
    if (byte <= 0x20 || byte >= 0x7F) {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    } else {
      escaped += static_cast<char>(byte);
    }
  }
  return escaped;
}

}  // namespace standin::winhttp
