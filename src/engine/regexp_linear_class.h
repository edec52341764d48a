// Character classes of the "VBScript.RegExp" dialect written for the linear-time engine
// (RE2), so that each matches exactly the characters it matches in the backtracking engine:
// \d \s \w keep their ASCII sets whatever the letter case, and with framed line terminators
// (see regexp_linear_search.h) a terminator is matched as the whole frame that stands for it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

// Sorted, disjoint, non-adjacent ranges of code points.
class CodePointSet {
 public:
  void Add(char32_t low, char32_t high);
  void Add(const CodePointSet& other);
  bool Contains(char32_t codePoint) const;
  bool Empty() const { return ranges_.empty(); }
  CodePointSet Complement() const;
  CodePointSet Without(const CodePointSet& other) const;
  const std::vector<std::pair<char32_t, char32_t>>& Ranges() const { return ranges_; }

 private:
  std::vector<std::pair<char32_t, char32_t>> ranges_;
};

// The set of one of \d \D \s \S \w \W (the letter).
CodePointSet ClassEscapeSet(char16_t letter);

// How the linear engine's pattern is run: letter case ignored for the whole pattern, and
// whether line terminators are framed.
struct LinearClassContext {
  bool IgnoreCase = false;
  bool FramedLines = false;
};

// One class of the dialect: its literal members (single characters and ranges, which letter
// case folds when ignored) and its class escapes (which it never folds).
struct DialectClass {
  bool Negated = false;
  CodePointSet Literals;
  CodePointSet Escapes;
};

// The class as one atom of the linear engine's syntax.
std::u16string LinearClass(const DialectClass& dialectClass, const LinearClassContext& context);

// One literal character as an atom of the linear engine's syntax.
std::u16string LinearLiteral(char32_t codePoint, const LinearClassContext& context);

}  // namespace engine
