// The translation walks the pattern once per pass and writes every piece in a form whose
// meaning is fixed in each engine: literals as \x{...}, line-terminator sets spelled out for
// ".", "^" and "$", back references as \g{n}. PCRE2 constructs the dialect lacks ("(?<",
// "(?i)", "\K", possessive quantifiers, ...) are rejected, so no pattern can switch on
// behaviour that the dialect does not have. Alongside, it works out which parts can match
// the empty text, to tell whether the linear engine gives the same groups.
#include "engine/regexp_pattern.h"

#include <algorithm>
#include <limits>

#include "engine/regexp_code_point_text.h"
#include "engine/regexp_linear_class.h"

namespace engine {

namespace {

constexpr std::u16string_view kAnyButLineTerminator = u"[^\\x{a}\\x{d}\\x{2028}\\x{2029}]";
constexpr std::u16string_view kStartOfInput = u"\\A";
constexpr std::u16string_view kStartOfLine = u"(?:\\A|(?<=[\\x{a}\\x{d}\\x{2028}\\x{2029}]))";
constexpr std::u16string_view kEndOfInput = u"\\z";
constexpr std::u16string_view kEndOfLine = u"(?=[\\x{a}\\x{d}\\x{2028}\\x{2029}]|\\z)";
constexpr std::u16string_view kAnyCharacter = u"[\\x{0}-\\x{10ffff}]";
constexpr std::u16string_view kNoCharacter = u"(?!)";
// The linear engine knows a line's ends only at "\n"; with framed terminators that is enough.
constexpr std::u16string_view kLinearStartOfLine = u"(?m:^)";
constexpr std::u16string_view kLinearEndOfLine = u"(?m:$)";

constexpr unsigned long long kUnbounded = std::numeric_limits<unsigned long long>::max();

constexpr char32_t kLineTerminators[] = {0x0A, 0x0D, 0x2028, 0x2029};

bool IsLineTerminator(char32_t c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsOctalDigit(char16_t c) { return c >= u'0' && c <= u'7'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool IsClassEscapeLetter(char16_t c) {
  return c == u'd' || c == u'D' || c == u's' || c == u'S' || c == u'w' || c == u'W';
}

// One member of a character class: a single character or one of \d \D \s \S \w \W.
struct ClassAtom {
  char32_t CodePoint = 0;
  char16_t ClassEscape = 0;  // the letter, or 0 for a single character
};

// Whether the alternatives of one group (or of the whole pattern) can match the empty text.
struct GroupFrame {
  bool AnyAlternativeEmpty = false;
  bool SequenceEmpty = true;  // every item of the current alternative so far
};

class Translator {
 public:
  Translator(std::u16string_view pattern, bool multiline, bool ignoreCase, int totalGroups, bool framedLines)
      : pattern_(pattern),
        multiline_(multiline),
        totalGroups_(totalGroups),
        linearContext_{ignoreCase, framedLines} {}

  bool Run() {
    while (!AtEnd()) {
      Pieces.emplace_back(Output.size(), pos_);
      if (!TranslateItem()) return false;
    }
    if (frames_.size() > 1) return Fail(pattern_.size(), u"missing )");
    EndItem();
    MatchesEmpty = frames_.back().AnyAlternativeEmpty || frames_.back().SequenceEmpty;
    return true;
  }

  // The linear engine finds the same matches, and gives the same groups.
  bool LinearFindsMatches() const { return !usesBackReference_ && !usesLookAhead_; }
  bool LinearUsable() const { return LinearFindsMatches() && !repeatsEmpty_; }
  // Known once Run has succeeded (see TranslatedPattern::LineLocal).
  bool LineLocal() const { return !MatchesEmpty && !usesBackReference_ && !sawAnchor_ && !mayMatchTerminator_; }

  std::u16string Output;
  std::u16string Linear;
  int GroupsSeen = 0;
  bool SawLineAnchor = false;
  bool MatchesEmpty = false;
  PatternError Error;
  std::vector<std::pair<std::size_t, std::size_t>> Pieces;

 private:
  bool AtEnd() const { return pos_ >= pattern_.size(); }
  char16_t Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < pattern_.size() ? pattern_[pos_ + ahead] : char16_t(0);
  }
  bool HasAhead(std::size_t ahead) const { return pos_ + ahead < pattern_.size(); }

  bool Fail(std::size_t offset, std::u16string_view reason) {
    Error = PatternError{offset, std::u16string(reason)};
    return false;
  }

  // The item that a quantifier would repeat is finished when the next one starts.
  void EndItem() {
    if (!itemOpen_) return;
    frames_.back().SequenceEmpty = frames_.back().SequenceEmpty && itemMatchesEmpty_;
    itemOpen_ = false;
  }
  void StartItem(bool matchesEmpty) {
    EndItem();
    itemOpen_ = true;
    itemMatchesEmpty_ = matchesEmpty;
  }

  // An item that consumes characters.
  void EmitAtom(std::u16string_view pcre2, std::u16string_view linear) {
    StartItem(false);
    Output += pcre2;
    Linear += linear;
    canRepeat_ = true;
  }

  // An item that matches the empty text at a place; it cannot be repeated.
  void EmitAssertion(std::u16string_view pcre2, std::u16string_view linear) {
    StartItem(true);
    Output += pcre2;
    Linear += linear;
    canRepeat_ = false;
  }

  void EmitLiteral(char32_t codePoint) {
    mayMatchTerminator_ = mayMatchTerminator_ || IsLineTerminator(codePoint);
    std::u16string pcre2;
    AppendLiteralCodePoint(pcre2, codePoint);
    EmitAtom(pcre2, LinearLiteral(codePoint, linearContext_));
  }

  void EmitClass(std::u16string_view pcre2, const DialectClass& dialectClass) {
    // No letter case folds into or out of a terminator, so the members tell.
    for (char32_t terminator : kLineTerminators) {
      const bool member = dialectClass.Literals.Contains(terminator) || dialectClass.Escapes.Contains(terminator);
      mayMatchTerminator_ = mayMatchTerminator_ || member != dialectClass.Negated;
    }
    EmitAtom(pcre2, LinearClass(dialectClass, linearContext_));
  }

  bool TranslateItem() {
    const char16_t c = Peek();
    switch (c) {
      case u'\\': return TranslateEscape();
      case u'[': return TranslateClass();
      case u'(': return TranslateGroupOpening();
      case u')': return TranslateGroupClosing();
      case u'|':
        ++pos_;
        EndItem();
        frames_.back().AnyAlternativeEmpty = frames_.back().AnyAlternativeEmpty || frames_.back().SequenceEmpty;
        frames_.back().SequenceEmpty = true;
        Output += u'|';
        Linear += u'|';
        canRepeat_ = false;
        return true;
      case u'^':
        ++pos_;
        sawAnchor_ = true;
        SawLineAnchor = SawLineAnchor || multiline_;
        EmitAssertion(multiline_ ? kStartOfLine : kStartOfInput, multiline_ ? kLinearStartOfLine : kStartOfInput);
        return true;
      case u'$':
        ++pos_;
        sawAnchor_ = true;
        SawLineAnchor = SawLineAnchor || multiline_;
        EmitAssertion(multiline_ ? kEndOfLine : kEndOfInput, multiline_ ? kLinearEndOfLine : kEndOfInput);
        return true;
      case u'.': {
        ++pos_;
        DialectClass dot{true, {}, {}};
        for (char32_t terminator : kLineTerminators) dot.Literals.Add(terminator, terminator);
        EmitClass(kAnyButLineTerminator, dot);
        return true;
      }
      case u'*': return TranslateQuantifier(0, kUnbounded, 1);
      case u'+': return TranslateQuantifier(1, kUnbounded, 1);
      case u'?': return TranslateQuantifier(0, 1, 1);
      case u'{': return TranslateBrace();
      default:
        EmitLiteral(TakeRawCodePoint());
        return true;
    }
  }

  // A quantifier of `length` characters at the current position, with its lazy mark.
  bool TranslateQuantifier(unsigned long long minimum, unsigned long long maximum, std::size_t length) {
    if (!canRepeat_) return Fail(pos_, u"nothing to repeat");
    const std::u16string_view text = pattern_.substr(pos_, length);
    pos_ += length;
    Output += text;
    Linear += text;
    if (Peek() == u'?' && !AtEnd()) {
      ++pos_;
      Output += u'?';
      Linear += u'?';
    }
    // The engines disagree on the groups of a repetition whose part matched the empty text.
    if (itemMatchesEmpty_ && maximum > 1) repeatsEmpty_ = true;
    if (minimum == 0) itemMatchesEmpty_ = true;
    canRepeat_ = false;
    return true;
  }

  bool TranslateGroupOpening() {
    const std::size_t opening = pos_;
    bool lookAhead = false;
    if (Peek(1) == u'?') {
      const char16_t kind = Peek(2);
      if (kind != u':' && kind != u'=' && kind != u'!') return Fail(opening, u"unsupported group syntax");
      lookAhead = kind != u':';
      usesLookAhead_ = usesLookAhead_ || lookAhead;
      Output += u"(?";
      Output += kind;
      Linear += u"(?:";
      pos_ += 3;
    } else {
      Output += u'(';
      Linear += u'(';
      ++pos_;
      ++GroupsSeen;
    }
    EndItem();
    frames_.push_back(GroupFrame{});
    lookAheads_.push_back(lookAhead);
    canRepeat_ = false;
    return true;
  }

  bool TranslateGroupClosing() {
    if (frames_.size() == 1) return Fail(pos_, u"unmatched )");
    ++pos_;
    EndItem();
    const GroupFrame group = frames_.back();
    frames_.pop_back();
    const bool lookAhead = lookAheads_.back();
    lookAheads_.pop_back();
    StartItem(lookAhead || group.AnyAlternativeEmpty || group.SequenceEmpty);
    Output += u')';
    Linear += u')';
    canRepeat_ = true;
    return true;
  }

  // "{n}", "{n,}" and "{n,m}" repeat; any other brace is a literal character.
  bool TranslateBrace() {
    std::size_t cursor = pos_ + 1;
    auto readNumber = [&](unsigned long long& value) {
      std::size_t start = cursor;
      value = 0;
      while (cursor < pattern_.size() && IsDigit(pattern_[cursor])) {
        if (value < 100000000ULL) value = value * 10 + (pattern_[cursor] - u'0');
        ++cursor;
      }
      return cursor > start;
    };
    unsigned long long minimum = 0;
    unsigned long long maximum = 0;
    bool bounded = true;
    bool quantifier = readNumber(minimum);
    if (quantifier && cursor < pattern_.size() && pattern_[cursor] == u',') {
      ++cursor;
      bounded = readNumber(maximum);
    } else {
      maximum = minimum;
    }
    quantifier = quantifier && cursor < pattern_.size() && pattern_[cursor] == u'}';
    if (!quantifier) {
      ++pos_;
      EmitLiteral(u'{');
      return true;
    }
    if (bounded && maximum < minimum && canRepeat_) return Fail(pos_, u"numbers out of order in {} quantifier");
    return TranslateQuantifier(minimum, bounded ? maximum : kUnbounded, cursor + 1 - pos_);
  }

  char32_t TakeRawCodePoint() {
    char32_t unit = pattern_[pos_++];
    if (IsHighSurrogate(unit) && !AtEnd() && IsLowSurrogate(Peek())) {
      char32_t low = pattern_[pos_++];
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return unit;
  }

  // At the first of `count` hex digits; false (nothing taken) when they are not all there.
  bool TakeHexDigits(std::size_t count, char32_t& value) {
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      int digit = HexValue(Peek(i));
      if (!HasAhead(i) || digit < 0) return false;
      value = value * 16 + static_cast<char32_t>(digit);
    }
    pos_ += count;
    return true;
  }

  // At the first octal digit: up to three digits, keeping the value within one byte.
  char32_t TakeOctal() {
    const std::size_t maxDigits = Peek() <= u'3' ? 3 : 2;
    char32_t value = 0;
    for (std::size_t i = 0; i < maxDigits && !AtEnd() && IsOctalDigit(Peek()); ++i) {
      value = value * 8 + (pattern_[pos_++] - u'0');
    }
    return value;
  }

  // The escapes that stand for one character, inside and outside classes. At the letter
  // after the backslash.
  char32_t TakeCharacterEscape(bool inClass) {
    const char16_t letter = Peek();
    switch (letter) {
      case u'f': ++pos_; return 0x0C;
      case u'n': ++pos_; return 0x0A;
      case u'r': ++pos_; return 0x0D;
      case u't': ++pos_; return 0x09;
      case u'v': ++pos_; return 0x0B;
      case u'c': {
        const char16_t control = Peek(1);
        if (HasAhead(1) && (IsAsciiLetter(control) || (inClass && (IsDigit(control) || control == u'_')))) {
          pos_ += 2;
          return control % 32;
        }
        // "\c" without a control letter stands for the backslash; the "c" follows as itself.
        return u'\\';
      }
      case u'x':
      case u'u': {
        ++pos_;
        char32_t value = 0;
        if (!TakeHexDigits(letter == u'x' ? 2 : 4, value)) return letter;
        if (letter == u'u' && IsHighSurrogate(value) && Peek() == u'\\' && Peek(1) == u'u') {
          const std::size_t mark = pos_;
          pos_ += 2;
          char32_t low = 0;
          if (TakeHexDigits(4, low) && IsLowSurrogate(low)) {
            return 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
          }
          pos_ = mark;
        }
        return value;
      }
      default:
        if (IsOctalDigit(letter)) return TakeOctal();
        // Any other escaped character stands for itself.
        return TakeRawCodePoint();
    }
  }

  bool TranslateEscape() {
    ++pos_;
    if (AtEnd()) return Fail(pos_ - 1, u"\\ at end of pattern");
    const char16_t letter = Peek();
    if (IsClassEscapeLetter(letter)) {
      // Without PCRE2_UCP these keep their ASCII sets: [0-9], [ \t\n\v\f\r], [A-Za-z0-9_].
      ++pos_;
      const char16_t pcre2[] = {u'\\', letter, 0};
      EmitClass(pcre2, DialectClass{false, {}, ClassEscapeSet(letter)});
      return true;
    }
    if (letter == u'b' || letter == u'B') {
      ++pos_;
      const char16_t assertion[] = {u'\\', letter, 0};
      EmitAssertion(assertion, assertion);
      return true;
    }
    if (letter == u'0') {
      EmitLiteral(TakeOctal());
      return true;
    }
    if (IsDigit(letter)) return TranslateDecimalEscape();
    EmitLiteral(TakeCharacterEscape(false));
    return true;
  }

  // "\n" and "\nm": a back reference when the pattern has that many groups, else the
  // one-digit reference followed by a literal digit, else an octal escape.
  bool TranslateDecimalEscape() {
    const int first = Peek() - u'0';
    int reference = 0;
    std::size_t digits = 0;
    if (HasAhead(1) && IsDigit(Peek(1)) && first * 10 + (Peek(1) - u'0') <= totalGroups_) {
      reference = first * 10 + (Peek(1) - u'0');
      digits = 2;
    } else if (first <= totalGroups_) {
      reference = first;
      digits = 1;
    }
    if (reference > 0) {
      pos_ += digits;
      usesBackReference_ = true;
      std::u16string pcre2 = u"\\g{";
      for (char c : std::to_string(reference)) pcre2 += static_cast<char16_t>(c);
      pcre2 += u'}';
      // A reference can match the empty text (its group's may be empty, or unset).
      StartItem(true);
      Output += pcre2;
      canRepeat_ = true;
      return true;
    }
    if (first <= 7) {
      EmitLiteral(TakeOctal());
    } else {
      ++pos_;
      EmitLiteral(static_cast<char32_t>(u'0' + first));
    }
    return true;
  }

  bool TakeClassAtom(ClassAtom& atom) {
    atom = ClassAtom{};
    if (Peek() != u'\\') {
      atom.CodePoint = TakeRawCodePoint();
      return true;
    }
    ++pos_;
    if (AtEnd()) return Fail(pos_ - 1, u"\\ at end of pattern");
    const char16_t letter = Peek();
    if (IsClassEscapeLetter(letter)) {
      atom.ClassEscape = letter;
      ++pos_;
    } else if (letter == u'b') {
      atom.CodePoint = 0x08;
      ++pos_;
    } else if (letter == u'8' || letter == u'9') {
      atom.CodePoint = letter;
      ++pos_;
    } else {
      atom.CodePoint = TakeCharacterEscape(true);
    }
    return true;
  }

  static void AddClassAtom(const ClassAtom& atom, DialectClass& members, std::u16string& pcre2) {
    if (atom.ClassEscape != 0) {
      pcre2 += u'\\';
      pcre2 += atom.ClassEscape;
      members.Escapes.Add(ClassEscapeSet(atom.ClassEscape));
    } else {
      AppendHexCodePoint(pcre2, atom.CodePoint);
      members.Literals.Add(atom.CodePoint, atom.CodePoint);
    }
  }

  bool TranslateClass() {
    const std::size_t opening = pos_;
    ++pos_;
    const bool negated = Peek() == u'^' && !AtEnd();
    if (negated) ++pos_;
    DialectClass members{negated, {}, {}};
    if (!AtEnd() && Peek() == u']') {
      // "[]" matches nothing and "[^]" any character at all.
      ++pos_;
      EmitClass(negated ? kAnyCharacter : kNoCharacter, members);
      return true;
    }
    std::u16string pcre2 = negated ? u"[^" : u"[";
    while (true) {
      if (AtEnd()) return Fail(opening, u"missing ] of a character class");
      if (Peek() == u']') {
        ++pos_;
        break;
      }
      const std::size_t rangeStart = pos_;
      ClassAtom low;
      if (!TakeClassAtom(low)) return false;
      if (Peek() == u'-' && HasAhead(1) && Peek(1) != u']') {
        ++pos_;
        ClassAtom high;
        if (!TakeClassAtom(high)) return false;
        if (low.ClassEscape != 0 || high.ClassEscape != 0) {
          // A range with a class escape at either end is the two members and a "-".
          AddClassAtom(low, members, pcre2);
          AddClassAtom(ClassAtom{u'-', 0}, members, pcre2);
          AddClassAtom(high, members, pcre2);
          continue;
        }
        if (high.CodePoint < low.CodePoint) return Fail(rangeStart, u"range out of order in character class");
        AppendHexCodePoint(pcre2, low.CodePoint);
        pcre2 += u'-';
        AppendHexCodePoint(pcre2, high.CodePoint);
        members.Literals.Add(low.CodePoint, high.CodePoint);
        continue;
      }
      AddClassAtom(low, members, pcre2);
    }
    pcre2 += u']';
    EmitClass(pcre2, members);
    return true;
  }

  std::u16string_view pattern_;
  bool multiline_;
  int totalGroups_;
  LinearClassContext linearContext_;
  std::size_t pos_ = 0;
  bool canRepeat_ = false;
  std::vector<GroupFrame> frames_{GroupFrame{}};
  std::vector<bool> lookAheads_;
  bool itemOpen_ = false;
  bool itemMatchesEmpty_ = false;
  bool usesBackReference_ = false;
  bool usesLookAhead_ = false;
  bool repeatsEmpty_ = false;
  bool sawAnchor_ = false;
  bool mayMatchTerminator_ = false;
};

}  // namespace

std::size_t TranslatedPattern::PatternOffsetOf(std::size_t pcre2Offset) const {
  auto after = std::upper_bound(Pieces.begin(), Pieces.end(), pcre2Offset,
                                [](std::size_t offset, const auto& piece) { return offset < piece.first; });
  return after == Pieces.begin() ? 0 : std::prev(after)->second;
}

std::optional<TranslatedPattern> TranslatePattern(std::u16string_view pattern, bool multiline, bool ignoreCase,
                                                  PatternError& error) {
  // Whether "\12" is a back reference depends on how many groups the whole pattern has, and
  // how the linear pattern reads line terminators on whether it has line anchors, so a
  // first pass counts them; the passes differ only in how they spell such pieces.
  Translator counting(pattern, multiline, ignoreCase, 0, false);
  if (!counting.Run()) {
    error = counting.Error;
    return std::nullopt;
  }
  Translator translating(pattern, multiline, ignoreCase, counting.GroupsSeen, counting.SawLineAnchor);
  if (!translating.Run()) {
    error = translating.Error;
    return std::nullopt;
  }
  TranslatedPattern translated;
  translated.Pcre2Pattern = std::move(translating.Output);
  translated.GroupCount = translating.GroupsSeen;
  translated.LinearFindsMatches = translating.LinearFindsMatches();
  translated.LinearUsable = translating.LinearUsable();
  if (translated.LinearFindsMatches) translated.LinearPattern = std::move(translating.Linear);
  translated.FramedLines = counting.SawLineAnchor;
  translated.MatchesEmpty = translating.MatchesEmpty;
  translated.LineLocal = translating.LineLocal();
  translated.Pieces = std::move(translating.Pieces);
  return translated;
}

}  // namespace engine
