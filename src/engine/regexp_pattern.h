// Translation of a pattern in the dialect of "VBScript.RegExp" (the ECMAScript 3 engine it
// shares with JScript) into a PCRE2 pattern that matches exactly the same texts, and where
// it can be, into a pattern for the linear-time engine (RE2) with the same matches and the
// same groups.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct TranslatedPattern {
  std::u16string Pcre2Pattern;
  int GroupCount = 0;  // capture groups, numbered in the order of their opening parentheses

  // Whether the linear engine finds the backtracking engine's matches: not with a back
  // reference or a look-ahead, which it cannot run.
  bool LinearFindsMatches = false;
  // Whether it also sets their groups as the backtracking engine does: not with a repeated
  // part that can match the empty text (the two engines set the groups of such an empty
  // repetition differently, as in "(a*)*" or "(|a)+"). Where it finds the matches only, the
  // groups of a match it found are the backtracking engine's, taken at that match.
  bool LinearUsable = false;
  // The pattern in RE2's syntax (letter case is an option of the engine), where it finds the
  // matches.
  std::u16string LinearPattern;
  // The linear pattern reads line terminators framed (see regexp_linear_search.h): the
  // pattern has "^" or "$" with Multiline, which the linear engine knows only at "\n".
  bool FramedLines = false;
  // The pattern can match the empty text, so a match may start anywhere.
  bool MatchesEmpty = false;
  // Every match lies within one line and is not empty, and no piece looks beyond its line
  // or at the subject's ends: no part can match a line terminator (no terminator written or
  // escaped, no class that holds one: negated classes, \s \S \W \D, "[^]"), no "^" or
  // "$", no back reference, no empty match. A global run may then search the lines of the
  // subject in parts, each on its own, with the same matches. False wherever unsure.
  bool LineLocal = false;

  // Where, in the dialect pattern, the piece of the PCRE2 pattern at `pcre2Offset` comes
  // from (for PCRE2's own compile errors).
  std::size_t PatternOffsetOf(std::size_t pcre2Offset) const;
  // Pairs of (offset in Pcre2Pattern, offset in the dialect pattern), one per piece.
  std::vector<std::pair<std::size_t, std::size_t>> Pieces;
};

// Why a pattern is not valid in the dialect, and where (UTF-16 units from the start).
struct PatternError {
  std::size_t Offset = 0;
  std::u16string Reason;
};

// Null when the pattern is not valid in the dialect (unbalanced parentheses, a quantifier
// with nothing to repeat, a reversed range, a construct the dialect does not have, ...),
// with the reason in `error`. The PCRE2 pattern must be compiled with PCRE2_UTF and
// PCRE2_MATCH_UNSET_BACKREF and without PCRE2_UCP, so that \d \s \w \b keep their ASCII
// meaning; `ignoreCase` shapes only the linear pattern.
std::optional<TranslatedPattern> TranslatePattern(std::u16string_view pattern, bool multiline, bool ignoreCase,
                                                  PatternError& error);

}  // namespace engine
