// The default lines are those of a current browser asking for a page, so that forums and
// their bot protections serve watch as they serve a reader.
#include "watch/fetch_route.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "http/body_decoding.h"
#include "text/utf8.h"

namespace velthorn::watch {

namespace {

std::string_view NameOf(std::string_view line) { return line.substr(0, line.find(':')); }

bool SameName(std::string_view left, std::string_view right) {
  return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::string BrowserLikeAgent(const std::string& version) {
  return "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 "
         "Safari/537.36 velthorn/" +
         version;
}

Text HeaderBlockOf(const FetchRoute& route, const PageValidators* validators) {
  std::vector<std::string> lines = {
      "User-Agent: " + route.UserAgent,
      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
      "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8",
  };
#ifdef _WIN32
  lines.emplace_back(kDecodedCodingsLine);
#endif
  // Elsewhere the stack under the decompression option names every coding it decodes (br
  // too where libcurl has it).
  std::erase_if(lines, [&](const std::string& line) {
    return std::any_of(route.HeaderLines.begin(), route.HeaderLines.end(),
                       [&](const std::string& given) { return SameName(NameOf(given), NameOf(line)); });
  });
  lines.insert(lines.end(), route.HeaderLines.begin(), route.HeaderLines.end());
  if (validators != nullptr && !validators->ETag.empty()) lines.push_back("If-None-Match: " + validators->ETag);
  if (validators != nullptr && !validators->LastModified.empty()) {
    lines.push_back("If-Modified-Since: " + validators->LastModified);
  }
  std::string block;
  for (const std::string& line : lines) block += (block.empty() ? "" : "\r\n") + line;
  return TextFromUtf8(block);
}

std::string HeaderLineProblem(const std::string& line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return "'" + line + "' is no header line (Name: value)";
  for (const char c : line.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) {
      return "'" + line + "' has no header name before its colon";
    }
  }
  if (line.find_first_of("\r\n") != std::string::npos) return "a header line holds no line break";
  return {};
}

}  // namespace velthorn::watch
