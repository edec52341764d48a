// Replacement patterns as the dialect's engine reads them: "$nn" is group nn when the
// pattern has that many groups, else group n followed by the digit, else the text itself.
// The replacement is read once into pieces; each match then only adds them up.
#include "engine/regexp_replace.h"

#include <string>
#include <vector>

namespace engine {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One piece of an expanded replacement: literal text, a group's text ($& is group 0), or
// the subject before ($`) or after ($') the match.
struct Piece {
  enum class Kind { kLiteral, kGroup, kBefore, kAfter };
  Kind What = Kind::kLiteral;
  std::u16string_view Literal;
  int Group = 0;
};

std::vector<Piece> ReadReplacement(std::u16string_view replacement, int groups) {
  std::vector<Piece> pieces;
  const auto literal = [&](std::u16string_view text) {
    if (!text.empty()) pieces.push_back(Piece{Piece::Kind::kLiteral, text, 0});
  };
  std::size_t i = 0;
  while (i < replacement.size()) {
    const std::size_t dollar = replacement.find(u'$', i);
    if (dollar == std::u16string_view::npos || dollar + 1 == replacement.size()) {
      literal(replacement.substr(i));
      break;
    }
    literal(replacement.substr(i, dollar - i));
    const char16_t next = replacement[dollar + 1];
    i = dollar + 2;
    if (next == u'$') {
      literal(replacement.substr(dollar, 1));
    } else if (next == u'&') {
      pieces.push_back(Piece{Piece::Kind::kGroup, {}, 0});
    } else if (next == u'`') {
      pieces.push_back(Piece{Piece::Kind::kBefore, {}, 0});
    } else if (next == u'\'') {
      pieces.push_back(Piece{Piece::Kind::kAfter, {}, 0});
    } else if (IsDigit(next)) {
      const int first = next - u'0';
      const int both = (i < replacement.size() && IsDigit(replacement[i])) ? first * 10 + (replacement[i] - u'0') : -1;
      if (both >= 1 && both <= groups) {
        pieces.push_back(Piece{Piece::Kind::kGroup, {}, both});
        ++i;
      } else if (first >= 1 && first <= groups) {
        pieces.push_back(Piece{Piece::Kind::kGroup, {}, first});
      } else {
        literal(replacement.substr(dollar, 1));  // the "$" as itself; the digit follows
        i = dollar + 1;
      }
    } else {
      literal(replacement.substr(dollar, 1));
      i = dollar + 1;
    }
  }
  return pieces;
}

std::u16string_view PieceText(const Piece& piece, const MatchResults& results, std::size_t match) {
  switch (piece.What) {
    case Piece::Kind::kLiteral: return piece.Literal;
    case Piece::Kind::kGroup: return results.Text(match, piece.Group);
    case Piece::Kind::kBefore: return std::u16string_view(results.Subject()).substr(0, results.Start(match, 0));
    case Piece::Kind::kAfter: return std::u16string_view(results.Subject()).substr(results.End(match, 0));
  }
  return {};
}

// Hands each stretch of the replaced text to `add`, in order.
template <typename Add>
void ForEachStretch(const MatchResults& results, const std::vector<Piece>& pieces, Add add) {
  const std::u16string_view subject = results.Subject();
  std::size_t copied = 0;
  for (std::size_t match = 0; match < results.MatchCount(); ++match) {
    add(subject.substr(copied, results.Start(match, 0) - copied));
    for (const Piece& piece : pieces) add(PieceText(piece, results, match));
    copied = results.End(match, 0);
  }
  add(subject.substr(copied));
}

}  // namespace

std::optional<std::u16string> ReplaceMatches(const MatchResults& results, std::u16string_view replacement,
                                             std::size_t maxUnits) {
  const std::vector<Piece> pieces = ReadReplacement(replacement, results.GroupCount());
  // "$`" and "$'" can each add the whole subject, so the length is summed before anything is
  // built; it cannot overflow, being at most (matches + 1) * (replacement + 2 * subject).
  std::size_t length = 0;
  ForEachStretch(results, pieces, [&](std::u16string_view stretch) { length += stretch.size(); });
  if (length > maxUnits) return std::nullopt;
  std::u16string out;
  out.reserve(length);
  ForEachStretch(results, pieces, [&](std::u16string_view stretch) { out += stretch; });
  return out;
}

std::optional<std::u16string> ReplaceMatches(const MatchResults& results, std::u16string_view replacement,
                                             std::u16string& failure) {
  std::optional<std::u16string> replaced = ReplaceMatches(results, replacement, kMaxReplacedUnits);
  if (!replaced) {
    failure = u"the replaced text would be longer than ";
    for (const char digit : std::to_string(kMaxReplacedUnits)) failure += static_cast<char16_t>(digit);
    failure += u" characters";
  }
  return replaced;
}

}  // namespace engine
