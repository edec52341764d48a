// The post extraction with std::regex (ECMAScript, letter case ignored) as a baseline: the
// page decoded once from code page 936, the same pattern, the rows written in UTF-8.
#include <cstdio>
#include <regex>
#include <string>

#include "page_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: posts_std_regex PAGE\n", stderr);
    return 2;
  }
  const std::u16string units = bench::DecodePage936(bench::ReadPageFile(argv[1]));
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
      bench::AppendUtf8(out, cell.data(), cell.size());
      out += group == 4 ? '\n' : '\t';
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
