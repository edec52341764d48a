// The translation walks the pattern once per pass and writes every piece in a form whose
// PCRE2 meaning is fixed: literals as \x{...}, line-terminator sets spelled out for ".",
// "^" and "$", back references as \g{n}. PCRE2 constructs the dialect lacks ("(?<", "(?i)",
// "\K", possessive quantifiers, ...) are rejected, so no pattern can switch on behaviour
// that the dialect does not have.
#include "winapi/com/regexp_pattern.h"

namespace com {

namespace {

constexpr std::u16string_view kAnyButLineTerminator = u"[^\\x{a}\\x{d}\\x{2028}\\x{2029}]";
constexpr std::u16string_view kStartOfInput = u"\\A";
constexpr std::u16string_view kStartOfLine = u"(?:\\A|(?<=[\\x{a}\\x{d}\\x{2028}\\x{2029}]))";
constexpr std::u16string_view kEndOfInput = u"\\z";
constexpr std::u16string_view kEndOfLine = u"(?=[\\x{a}\\x{d}\\x{2028}\\x{2029}]|\\z)";
constexpr std::u16string_view kAnyCharacter = u"[\\x{0}-\\x{10ffff}]";
constexpr std::u16string_view kNoCharacter = u"(?!)";

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsOctalDigit(char16_t c) { return c >= u'0' && c <= u'7'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiAlphanumeric(char32_t c) { return c < 0x80 && (IsDigit(static_cast<char16_t>(c)) || IsAsciiLetter(static_cast<char16_t>(c))); }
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

void AppendHexCodePoint(std::u16string& out, char32_t codePoint) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  out += u"\\x{";
  char16_t digits[8];
  int count = 0;
  do {
    digits[count++] = kDigits[codePoint & 0xF];
    codePoint >>= 4;
  } while (codePoint != 0);
  while (count > 0) out += digits[--count];
  out += u'}';
}

// One member of a character class: a single character or one of \d \D \s \S \w \W.
struct ClassAtom {
  char32_t CodePoint = 0;
  char16_t ClassEscape = 0;  // the letter, or 0 for a single character
};

class Translator {
 public:
  Translator(std::u16string_view pattern, bool multiline, int totalGroups)
      : pattern_(pattern), multiline_(multiline), totalGroups_(totalGroups) {}

  bool Run() {
    while (!AtEnd()) {
      if (!TranslateItem()) return false;
    }
    return openGroups_ == 0;
  }

  std::u16string Output;
  int GroupsSeen = 0;

 private:
  bool AtEnd() const { return pos_ >= pattern_.size(); }
  char16_t Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < pattern_.size() ? pattern_[pos_ + ahead] : char16_t(0);
  }
  bool HasAhead(std::size_t ahead) const { return pos_ + ahead < pattern_.size(); }

  void Emit(std::u16string_view piece, bool repeatable) {
    Output += piece;
    canRepeat_ = repeatable;
  }

  void EmitLiteral(char32_t codePoint) {
    if (IsAsciiAlphanumeric(codePoint)) {
      Output += static_cast<char16_t>(codePoint);
    } else {
      AppendHexCodePoint(Output, codePoint);
    }
    canRepeat_ = true;
  }

  bool TranslateItem() {
    const char16_t c = Peek();
    switch (c) {
      case u'\\': return TranslateEscape();
      case u'[': return TranslateClass();
      case u'(': return TranslateGroupOpening();
      case u')':
        if (openGroups_ == 0) return false;
        --openGroups_;
        ++pos_;
        Emit(u")", true);
        return true;
      case u'|':
        ++pos_;
        Emit(u"|", false);
        return true;
      case u'^':
        ++pos_;
        Emit(multiline_ ? kStartOfLine : kStartOfInput, false);
        return true;
      case u'$':
        ++pos_;
        Emit(multiline_ ? kEndOfLine : kEndOfInput, false);
        return true;
      case u'.':
        ++pos_;
        Emit(kAnyButLineTerminator, true);
        return true;
      case u'*':
      case u'+':
      case u'?': {
        if (!canRepeat_) return false;
        ++pos_;
        Output += c;
        EmitLazyMark();
        return true;
      }
      case u'{': return TranslateBrace();
      default:
        EmitLiteral(TakeRawCodePoint());
        return true;
    }
  }

  // After a quantifier: its lazy mark, and nothing may repeat the quantifier itself.
  void EmitLazyMark() {
    if (Peek() == u'?' && !AtEnd()) {
      ++pos_;
      Output += u'?';
    }
    canRepeat_ = false;
  }

  bool TranslateGroupOpening() {
    if (Peek(1) == u'?') {
      const char16_t kind = Peek(2);
      if (kind != u':' && kind != u'=' && kind != u'!') return false;
      Output += u"(?";
      Output += kind;
      pos_ += 3;
    } else {
      Output += u'(';
      ++pos_;
      ++GroupsSeen;
    }
    ++openGroups_;
    canRepeat_ = false;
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
    if (!canRepeat_ || (bounded && maximum < minimum)) return false;
    Output += pattern_.substr(pos_, cursor + 1 - pos_);
    pos_ = cursor + 1;
    EmitLazyMark();
    return true;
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
    if (AtEnd()) return false;
    const char16_t letter = Peek();
    if (IsClassEscapeLetter(letter)) {
      // Without PCRE2_UCP these keep their ASCII sets: [0-9], [ \t\n\v\f\r], [A-Za-z0-9_].
      ++pos_;
      Output += u'\\';
      Emit(std::u16string(1, letter), true);
      return true;
    }
    if (letter == u'b' || letter == u'B') {
      ++pos_;
      Output += u'\\';
      Emit(std::u16string(1, letter), false);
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
      Output += u"\\g{";
      for (char c : std::to_string(reference)) Output += static_cast<char16_t>(c);
      Emit(u"}", true);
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
    if (AtEnd()) return false;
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

  void AppendClassAtom(const ClassAtom& atom) {
    if (atom.ClassEscape != 0) {
      Output += u'\\';
      Output += atom.ClassEscape;
    } else {
      AppendHexCodePoint(Output, atom.CodePoint);
    }
  }

  bool TranslateClass() {
    ++pos_;
    const bool negated = Peek() == u'^' && !AtEnd();
    if (negated) ++pos_;
    if (!AtEnd() && Peek() == u']') {
      // "[]" matches nothing and "[^]" any character at all.
      ++pos_;
      Emit(negated ? kAnyCharacter : kNoCharacter, true);
      return true;
    }
    Output += negated ? u"[^" : u"[";
    while (true) {
      if (AtEnd()) return false;
      if (Peek() == u']') {
        ++pos_;
        break;
      }
      ClassAtom low;
      if (!TakeClassAtom(low)) return false;
      if (Peek() == u'-' && HasAhead(1) && Peek(1) != u']') {
        ++pos_;
        ClassAtom high;
        if (!TakeClassAtom(high)) return false;
        if (low.ClassEscape != 0 || high.ClassEscape != 0) {
          // A range with a class escape at either end is the two members and a "-".
          AppendClassAtom(low);
          AppendHexCodePoint(Output, u'-');
          AppendClassAtom(high);
          continue;
        }
        if (high.CodePoint < low.CodePoint) return false;
        AppendClassAtom(low);
        Output += u'-';
        AppendClassAtom(high);
        continue;
      }
      AppendClassAtom(low);
    }
    Emit(u"]", true);
    return true;
  }

  std::u16string_view pattern_;
  bool multiline_;
  int totalGroups_;
  std::size_t pos_ = 0;
  int openGroups_ = 0;
  bool canRepeat_ = false;
};

}  // namespace

std::optional<TranslatedPattern> TranslatePattern(std::u16string_view pattern, bool multiline) {
  // Whether "\12" is a back reference depends on how many groups the whole pattern has, so a
  // first pass counts them; the passes differ only in how they spell such escapes.
  Translator counting(pattern, multiline, 0);
  if (!counting.Run()) return std::nullopt;
  Translator translating(pattern, multiline, counting.GroupsSeen);
  if (!translating.Run()) return std::nullopt;
  return TranslatedPattern{std::move(translating.Output), translating.GroupsSeen};
}

}  // namespace com
