// Replacement patterns as the dialect's engine reads them: "$nn" is group nn when the
// pattern has that many groups, else group n followed by the digit, else the text itself.
#include "winapi/com/regexp_replace.h"

namespace com {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void AppendExpansion(std::u16string& out, const MatchResults& results, std::size_t match,
                     std::u16string_view replacement) {
  const std::u16string_view subject = results.Subject();
  const int groups = results.GroupCount();
  std::size_t i = 0;
  while (i < replacement.size()) {
    const char16_t c = replacement[i];
    if (c != u'$' || i + 1 == replacement.size()) {
      out += c;
      ++i;
      continue;
    }
    const char16_t next = replacement[i + 1];
    if (next == u'$') {
      out += u'$';
      i += 2;
    } else if (next == u'&') {
      out += results.Text(match, 0);
      i += 2;
    } else if (next == u'`') {
      out += subject.substr(0, results.Start(match, 0));
      i += 2;
    } else if (next == u'\'') {
      out += subject.substr(results.End(match, 0));
      i += 2;
    } else if (IsDigit(next)) {
      const int first = next - u'0';
      const int both = (i + 2 < replacement.size() && IsDigit(replacement[i + 2])) ? first * 10 + (replacement[i + 2] - u'0') : -1;
      if (both >= 1 && both <= groups) {
        out += results.Text(match, both);
        i += 3;
      } else if (first >= 1 && first <= groups) {
        out += results.Text(match, first);
        i += 2;
      } else {
        out += u'$';
        ++i;
      }
    } else {
      out += u'$';
      ++i;
    }
  }
}

}  // namespace

std::u16string ReplaceMatches(const MatchResults& results, std::u16string_view replacement) {
  const std::u16string_view subject = results.Subject();
  std::u16string out;
  out.reserve(subject.size());
  std::size_t copied = 0;
  for (std::size_t match = 0; match < results.MatchCount(); ++match) {
    out += subject.substr(copied, results.Start(match, 0) - copied);
    AppendExpansion(out, results, match, replacement);
    copied = results.End(match, 0);
  }
  out += subject.substr(copied);
  return out;
}

}  // namespace com
