// With letter case ignored, the linear engine folds everything inside a bracket, while the
// backtracking engine folds a class's literal members but never its escapes (\w never
// matches U+017F, the long s, though "s" does): escapes are written with folding switched off,
// and a negated class that mixes the two is worked out here. Both engines fold literals by
// the same Unicode case orbits (checked for every cased character).
#include "engine/regexp_linear_class.h"

#include <algorithm>

#include "engine/regexp_code_point_text.h"

namespace engine {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kLineTerminators[] = {0x0A, 0x0D, 0x2028, 0x2029};
// Outside ASCII, only these two fold to ASCII letters: the Kelvin sign to "k", the long s to "s".
constexpr char32_t kKelvinSign = 0x212A;
constexpr char32_t kLongS = 0x017F;

CodePointSet LineTerminatorSet() {
  CodePointSet set;
  for (char32_t terminator : kLineTerminators) set.Add(terminator, terminator);
  return set;
}

char32_t OtherAsciiCase(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
  if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
  return c;
}

// Whether the literals, letter case folded, hold the character (an ASCII character, the
// Kelvin sign or the long s): whether they hold any member of its case orbit.
bool FoldedContains(const CodePointSet& literals, char32_t c) {
  const char32_t lower = c == kKelvinSign ? U'k' : c == kLongS ? U's' : (c >= U'A' && c <= U'Z') ? OtherAsciiCase(c) : c;
  if (literals.Contains(lower) || literals.Contains(OtherAsciiCase(lower))) return true;
  if (lower == U'k') return literals.Contains(kKelvinSign);
  if (lower == U's') return literals.Contains(kLongS);
  return false;
}

// The set as a bracket of explicit ranges; surrogates are left out, since a subject that the
// linear engine reads holds none. Empty when nothing is left.
std::u16string Bracket(const CodePointSet& set) {
  std::u16string out;
  for (auto [low, high] : set.Ranges()) {
    const auto append = [&](char32_t from, char32_t to) {
      AppendHexCodePoint(out, from);
      if (to > from) {
        out += u'-';
        AppendHexCodePoint(out, to);
      }
    };
    if (high < 0xD800 || low > 0xDFFF) {
      append(low, high);
    } else {
      if (low < 0xD800) append(low, 0xD7FF);
      if (high > 0xDFFF) append(0xE000, high);
    }
  }
  return out.empty() ? out : u"[" + out + u"]";
}

// A bracket of everything but the set.
std::u16string NegatedBracket(const CodePointSet& set) {
  const std::u16string bracket = Bracket(set);
  return bracket.empty() ? u"[\\x{0}-\\x{10ffff}]" : u"[^" + bracket.substr(1);
}

std::u16string WithoutFolding(const std::u16string& atom, const LinearClassContext& context) {
  if (atom.empty() || !context.IgnoreCase) return atom;
  return u"(?-i:" + atom + u")";
}

// The part of the class over characters other than framed terminators; empty when it
// matches none of them.
std::u16string NormalPart(const DialectClass& c, const LinearClassContext& context) {
  const CodePointSet excluded = context.FramedLines ? LineTerminatorSet() : CodePointSet();
  if (!context.IgnoreCase) {
    CodePointSet members = c.Literals;
    members.Add(c.Escapes);
    if (c.Negated) members = members.Complement();
    return Bracket(members.Without(excluded));
  }
  if (!c.Negated) {
    // Literals folded by the engine, escapes not.
    const std::u16string escapes = WithoutFolding(Bracket(c.Escapes.Without(excluded)), context);
    const std::u16string literals = Bracket(c.Literals.Without(excluded));
    if (escapes.empty() || literals.empty()) return escapes + literals;
    return u"(?:" + escapes + u"|" + literals + u")";
  }
  if (c.Literals.Empty()) return WithoutFolding(Bracket(c.Escapes.Complement().Without(excluded)), context);
  if (c.Escapes.Empty()) {
    // The engine folds the literals, then takes what is left: the backtracking engine's answer.
    CodePointSet kept = c.Literals;
    kept.Add(excluded);
    return NegatedBracket(kept);
  }
  const CodePointSet complement = c.Escapes.Complement();
  if (complement.Empty() || complement.Ranges().back().second < 0x80) {
    // A negated escape (\D \S \W) leaves only ASCII characters: decided one by one.
    CodePointSet members;
    for (char32_t a = 0; a < 0x80; ++a) {
      if (!c.Escapes.Contains(a) && !FoldedContains(c.Literals, a)) members.Add(a, a);
    }
    return WithoutFolding(Bracket(members.Without(excluded)), context);
  }
  // Escapes of ASCII characters only (\d \s \w): the engine folds them too when it takes what
  // is left, and so also leaves out the Kelvin sign and the long s beside "k" and "s" of \w.
  // Those two are put back unless the literals hold them.
  CodePointSet kept = c.Literals;
  kept.Add(c.Escapes);
  kept.Add(excluded);
  std::u16string out = NegatedBracket(kept);
  CodePointSet putBack;
  for (char32_t c32 : {kKelvinSign, kLongS}) {
    const char32_t ascii = c32 == kKelvinSign ? U'k' : U's';
    if (c.Escapes.Contains(ascii) && !FoldedContains(c.Literals, c32)) putBack.Add(c32, c32);
  }
  if (!putBack.Empty()) out = u"(?:" + out + u"|" + WithoutFolding(Bracket(putBack), context) + u")";
  return out;
}

// Framed terminators of the class: "\n", the terminator, "\n".
std::u16string TerminatorPart(const DialectClass& c, const LinearClassContext& context) {
  if (!context.FramedLines) return {};
  std::u16string tags;
  for (char32_t terminator : kLineTerminators) {
    const bool member = c.Literals.Contains(terminator) || c.Escapes.Contains(terminator);
    if (member != c.Negated) AppendHexCodePoint(tags, terminator);
  }
  if (tags.empty()) return {};
  return u"\\x{a}[" + tags + u"]\\x{a}";
}

}  // namespace

void CodePointSet::Add(char32_t low, char32_t high) {
  if (low > high) return;
  std::vector<std::pair<char32_t, char32_t>> merged;
  merged.reserve(ranges_.size() + 1);
  bool placed = false;
  for (auto range : ranges_) {
    if (range.second + 1 < low) {
      merged.push_back(range);
    } else if (high + 1 < range.first) {
      if (!placed) merged.emplace_back(low, high);
      placed = true;
      merged.push_back(range);
    } else {
      low = std::min(low, range.first);
      high = std::max(high, range.second);
    }
  }
  if (!placed) merged.emplace_back(low, high);
  ranges_ = std::move(merged);
}

void CodePointSet::Add(const CodePointSet& other) {
  for (auto [low, high] : other.ranges_) Add(low, high);
}

bool CodePointSet::Contains(char32_t codePoint) const {
  return std::any_of(ranges_.begin(), ranges_.end(),
                     [&](const auto& range) { return range.first <= codePoint && codePoint <= range.second; });
}

CodePointSet CodePointSet::Complement() const {
  CodePointSet out;
  char32_t next = 0;
  for (auto [low, high] : ranges_) {
    if (low > next) out.ranges_.emplace_back(next, low - 1);
    next = high + 1;
  }
  if (next <= kLastCodePoint) out.ranges_.emplace_back(next, kLastCodePoint);
  return out;
}

CodePointSet CodePointSet::Without(const CodePointSet& other) const {
  CodePointSet kept = other;
  kept.Add(Complement());
  return kept.Complement();
}

CodePointSet ClassEscapeSet(char16_t letter) {
  CodePointSet set;
  switch (letter) {
    case u'd':
    case u'D':
      set.Add(U'0', U'9');
      break;
    case u's':
    case u'S':
      set.Add(0x09, 0x0D);  // \t \n \v \f \r
      set.Add(U' ', U' ');
      break;
    default:  // w, W
      set.Add(U'0', U'9');
      set.Add(U'A', U'Z');
      set.Add(U'_', U'_');
      set.Add(U'a', U'z');
      break;
  }
  return letter >= u'A' && letter <= u'Z' ? set.Complement() : set;
}

std::u16string LinearClass(const DialectClass& dialectClass, const LinearClassContext& context) {
  const std::u16string normal = NormalPart(dialectClass, context);
  const std::u16string terminators = TerminatorPart(dialectClass, context);
  if (normal.empty() && terminators.empty()) return u"[^\\x{0}-\\x{10ffff}]";  // matches nothing
  if (normal.empty() || terminators.empty()) return normal + terminators;
  return u"(?:" + normal + u"|" + terminators + u")";
}

std::u16string LinearLiteral(char32_t codePoint, const LinearClassContext& context) {
  std::u16string out;
  const bool terminator = std::find(std::begin(kLineTerminators), std::end(kLineTerminators), codePoint) !=
                          std::end(kLineTerminators);
  if (context.FramedLines && terminator) {
    out = u"(?:\\x{a}";
    AppendHexCodePoint(out, codePoint);
    out += u"\\x{a})";
  } else {
    AppendLiteralCodePoint(out, codePoint);
  }
  return out;
}

}  // namespace engine
