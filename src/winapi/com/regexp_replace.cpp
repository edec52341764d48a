// Replacement patterns as the dialect's engine reads them: "$nn" is group nn when the
// pattern has that many groups, else group n followed by the digit, else the text itself.
#include "winapi/com/regexp_replace.h"

namespace com {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Where an expansion goes: the text itself, or only its length.
struct TextSink {
  std::u16string& Out;
  void Add(std::u16string_view piece) { Out += piece; }
  void Add(char16_t unit) { Out += unit; }
};
struct LengthSink {
  std::size_t Length = 0;
  void Add(std::u16string_view piece) { Length += piece.size(); }
  void Add(char16_t) { ++Length; }
};

template <typename Sink>
void AppendExpansion(Sink& out, const MatchResults& results, std::size_t match, std::u16string_view replacement) {
  const std::u16string_view subject = results.Subject();
  const int groups = results.GroupCount();
  std::size_t i = 0;
  while (i < replacement.size()) {
    const char16_t c = replacement[i];
    if (c != u'$' || i + 1 == replacement.size()) {
      out.Add(c);
      ++i;
      continue;
    }
    const char16_t next = replacement[i + 1];
    if (next == u'$') {
      out.Add(u'$');
      i += 2;
    } else if (next == u'&') {
      out.Add(results.Text(match, 0));
      i += 2;
    } else if (next == u'`') {
      out.Add(subject.substr(0, results.Start(match, 0)));
      i += 2;
    } else if (next == u'\'') {
      out.Add(subject.substr(results.End(match, 0)));
      i += 2;
    } else if (IsDigit(next)) {
      const int first = next - u'0';
      const int both = (i + 2 < replacement.size() && IsDigit(replacement[i + 2])) ? first * 10 + (replacement[i + 2] - u'0') : -1;
      if (both >= 1 && both <= groups) {
        out.Add(results.Text(match, both));
        i += 3;
      } else if (first >= 1 && first <= groups) {
        out.Add(results.Text(match, first));
        i += 2;
      } else {
        out.Add(u'$');
        ++i;
      }
    } else {
      out.Add(u'$');
      ++i;
    }
  }
}

template <typename Sink>
void AppendReplaced(Sink& out, const MatchResults& results, std::u16string_view replacement) {
  const std::u16string_view subject = results.Subject();
  std::size_t copied = 0;
  for (std::size_t match = 0; match < results.MatchCount(); ++match) {
    out.Add(subject.substr(copied, results.Start(match, 0) - copied));
    AppendExpansion(out, results, match, replacement);
    copied = results.End(match, 0);
  }
  out.Add(subject.substr(copied));
}

}  // namespace

std::optional<std::u16string> ReplaceMatches(const MatchResults& results, std::u16string_view replacement,
                                             std::size_t maxUnits) {
  // "$`" and "$'" can each add the whole subject, so the length is summed before anything is
  // built; it cannot overflow, being at most (matches + 1) * (replacement + 2 * subject).
  LengthSink length;
  AppendReplaced(length, results, replacement);
  if (length.Length > maxUnits) return std::nullopt;
  std::u16string out;
  out.reserve(length.Length);
  TextSink text{out};
  AppendReplaced(text, results, replacement);
  return out;
}

}  // namespace com
