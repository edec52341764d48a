// A search text found anywhere counts, inside a value or a longer name too (X-Accept: keeps
// the default Accept line out): callers rely on that to suppress a default.
#include "http/request_header_block.h"

#include "text/text_operations.h"

namespace velthorn {

namespace {

struct DefaultLine {
  const char* SearchText;
  bool CaseInsensitive;
  const char* Line;
};

constexpr DefaultLine kDefaultLines[] = {
    {"User-Agent: ", true, "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"},
    {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*\r\n"},
    {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312\r\n"},
    {"Accept-Language: ", true, "Accept-Language: zh-cn\r\n"},
    {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded\r\n"},
    {"Cache-Control: ", true, "Cache-Control: no-cache\r\n"},
};

}  // namespace

Text BuildRequestHeaderBlock(const Text& ExtraHeaders, const Text* RequestCookies, bool withDefaultLines) {
  Text block = ExtraHeaders.empty() ? Text() : TextConcat(ExtraHeaders, "\r\n");
  for (const DefaultLine& line : kDefaultLines) {
    if (withDefaultLines && TextFind(block, line.SearchText, 1, line.CaseInsensitive) == -1) {
      block = TextConcat(block, line.Line);
    }
  }
  if (RequestCookies != nullptr && !RequestCookies->empty() && TextFind(block, "Cookie: ", 1, true) == -1) {
    block = TextConcat(block, "Cookie: ", *RequestCookies, "\r\n");
  }
  return block;
}

}  // namespace velthorn
