// The floor of the post extraction: only the essential work, with PCRE2 JIT. Decodes the
// page from code page 936 once, runs one match loop and writes the rows in UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstdio>
#include <string>

#include "page_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: posts_floor PAGE\n", stderr);
    return 2;
  }
  const std::u16string units = bench::DecodePage936(bench::ReadPageFile(argv[1]));

  // The class shuts out the four ECMAScript line terminators, so no lazy run, and hence no row,
  // crosses a line break.
  const std::u16string pattern =
      u"<div id=\"[^\\n\\r\\x{2028}\\x{2029}]*?\" class=\"[^\\n\\r\\x{2028}\\x{2029}]*?\">"
      u"([^\\n\\r\\x{2028}\\x{2029}]*?)&nbsp;&nbsp;([^\\n\\r\\x{2028}\\x{2029}]*?) - "
      u"([^\\n\\r\\x{2028}\\x{2029}]*?)&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:"
      u"([^\\n\\r\\x{2028}\\x{2029}]*?)</div>";
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_CASELESS, &error, &errorOffset, nullptr);
  // pcre2_match picks up the JIT code by itself, so the loop below needs no separate call.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);

  std::string out;
  std::size_t start = 0;
  uint32_t options = 0;
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(units.data());
  // Zero or a negative result ends the loop, so a page with malformed UTF-16 gives no rows.
  while (pcre2_match(code, subject, units.size(), start, options, match, nullptr) > 0) {
    // The first call has already validated the whole subject; without this flag each later match
    // would check the remaining page again.
    options = PCRE2_NO_UTF_CHECK;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(match);
    // Pair 0 is the whole match; group 4 lies between vector[8] and vector[9], in UTF-16 units.
    for (int group = 1; group <= 4; ++group) {
      bench::AppendUtf8(out, units.data() + vector[2 * group], vector[2 * group + 1] - vector[2 * group]);
      out += group == 4 ? '\n' : '\t';
    }
    // Resumes where the match ended; the extra unit would keep an empty match from repeating
    // forever.
    start = vector[1] > vector[0] ? vector[1] : vector[1] + 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  pcre2_match_data_free(match);
  pcre2_code_free(code);
  return 0;
}
