// The floor of the post extraction: only the essential work, with PCRE2 JIT. Decodes the
// page from code page 936 once, runs one match loop and writes the rows in UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: posts_floor PAGE\n", stderr);
    return 2;
  }
  std::string page;
  if (std::FILE* file = std::fopen(argv[1], "rb")) {
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) page.append(buffer, got);
    std::fclose(file);
  }

  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-936", &status);
  std::u16string units(page.size(), u'\0');
  const int32_t length = ucnv_toUChars(converter, units.data(), static_cast<int32_t>(units.size()), page.data(),
                                       static_cast<int32_t>(page.size()), &status);
  units.resize(static_cast<std::size_t>(length));
  ucnv_close(converter);

  const std::u16string pattern =
      u"<div id=\"[^\\n\\r\\x{2028}\\x{2029}]*?\" class=\"[^\\n\\r\\x{2028}\\x{2029}]*?\">"
      u"([^\\n\\r\\x{2028}\\x{2029}]*?)&nbsp;&nbsp;([^\\n\\r\\x{2028}\\x{2029}]*?) - "
      u"([^\\n\\r\\x{2028}\\x{2029}]*?)&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:"
      u"([^\\n\\r\\x{2028}\\x{2029}]*?)</div>";
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_CASELESS, &error, &errorOffset, nullptr);
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);

  std::string out;
  std::size_t start = 0;
  uint32_t options = 0;
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(units.data());
  while (pcre2_match(code, subject, units.size(), start, options, match, nullptr) > 0) {
    options = PCRE2_NO_UTF_CHECK;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(match);
    for (int group = 1; group <= 4; ++group) {
      const PCRE2_SIZE from = vector[2 * group];
      const PCRE2_SIZE to = vector[2 * group + 1];
      const std::size_t at = out.size();
      out.resize(at + 3 * (to - from) + 1);
      int32_t written = 0;
      UErrorCode utf8Status = U_ZERO_ERROR;
      u_strToUTF8(out.data() + at, static_cast<int32_t>(out.size() - at), &written, units.data() + from,
                  static_cast<int32_t>(to - from), &utf8Status);
      out.resize(at + static_cast<std::size_t>(written));
      out += group == 4 ? '\n' : '\t';
    }
    start = vector[1] > vector[0] ? vector[1] : vector[1] + 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  pcre2_match_data_free(match);
  pcre2_code_free(code);
  return 0;
}
