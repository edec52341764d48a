// The post extraction with std::regex (ECMAScript, letter case ignored) as a baseline: the
// page decoded once from code page 936, the same pattern, the rows written in UTF-8.
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

std::string ReadFile(const char* path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path, "rb")) {
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: posts_std_regex PAGE\n", stderr);
    return 2;
  }
  const std::string page = ReadFile(argv[1]);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-936", &status);
  std::u16string units(page.size(), u'\0');
  const int32_t length = ucnv_toUChars(converter, units.data(), static_cast<int32_t>(units.size()), page.data(),
                                       static_cast<int32_t>(page.size()), &status);
  units.resize(static_cast<std::size_t>(length));
  ucnv_close(converter);
  // std::regex has no char16_t traits; wchar_t holds each UTF-16 unit of the page.
  const std::wstring subject(units.begin(), units.end());

  const std::wstring dot = L"[^\\n\\r\\u2028\\u2029]";
  const std::wstring pattern = L"<div id=\"" + dot + L"*?\" class=\"" + dot + L"*?\">(" + dot + L"*?)&nbsp;&nbsp;(" +
                               dot + L"*?) - (" + dot + L"*?)&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; " +
                               L"\u81EA\u52A8\u53D6\u6570\u65F6\u95F4:(" + dot + L"*?)</div>";
  const std::wregex post(pattern, std::regex::ECMAScript | std::regex::icase);

  std::string out;
  for (std::wsregex_iterator it(subject.begin(), subject.end(), post), end; it != end; ++it) {
    for (int group = 1; group <= 4; ++group) {
      const std::u16string cell((*it)[group].first, (*it)[group].second);
      const std::size_t at = out.size();
      out.resize(at + 3 * cell.size() + 1);
      int32_t written = 0;
      UErrorCode utf8Status = U_ZERO_ERROR;
      u_strToUTF8(out.data() + at, static_cast<int32_t>(out.size() - at), &written, cell.data(),
                  static_cast<int32_t>(cell.size()), &utf8Status);
      out.resize(at + static_cast<std::size_t>(written));
      out += group == 4 ? '\n' : '\t';
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
