// The linear-time engine (RE2) behind "VBScript.RegExp": it finds the next match where a
// backtracking search would take too long, with the backtracking engine's answer (the same
// leftmost match and groups) for every pattern whose translation it accepts.
//
// RE2 reads UTF-8, so the subject is converted once, on the first search. It knows the ends
// of lines only at "\n"; for a pattern with "^" or "$" under Multiline the copy frames every
// line terminator T (\n, \r, U+2028, U+2029) as "\n" T "\n" and the pattern matches such a
// frame as one character. Between characters, "\n" then comes just before and just after
// each terminator, where the dialect's "$" and "^" hold, and the search only starts between
// characters.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/regexp_pattern.h"

namespace re2 {
class RE2;
}

namespace engine {

class LinearSearch {
 public:
  // Null when the translation has no linear pattern. RE2 compiles the pattern on the first
  // search, so a run that never needs it pays nothing for it.
  static std::unique_ptr<LinearSearch> Create(const TranslatedPattern& translated, bool ignoreCase);
  ~LinearSearch();
  LinearSearch(const LinearSearch&) = delete;
  LinearSearch& operator=(const LinearSearch&) = delete;

  // kUnavailable: RE2 does not take the pattern after all (a repetition count beyond 1000, a
  // pattern beyond its memory budget); nothing was searched.
  enum class Outcome { kFound, kNoMatch, kInvalidSubject, kUnavailable };

  // The leftmost match that starts at or after `start` (in UTF-16 units) in `subject`, which
  // must be the same text on every call, with starts that never decrease. On kFound,
  // `offsets` holds the start and end of the match and of each group (kUnset for a group
  // that took no part), in UTF-16 units.
  Outcome Search(std::u16string_view subject, std::size_t start, std::vector<std::size_t>& offsets);

  // Only the start and end of that match, which is much faster for a long match: the groups
  // need a slower pass of the engine. Only where CanFindBounds().
  Outcome FindBounds(std::u16string_view subject, std::size_t start, std::size_t& matchStart, std::size_t& matchEnd);
  bool CanFindBounds() const { return !withLeadingScan_; }
  // Whether the groups Search gives are the backtracking engine's (see
  // TranslatedPattern::LinearUsable); otherwise only the bounds of its match are.
  bool GroupsExact() const { return groupsExact_; }

  static constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

 private:
  LinearSearch(std::string pattern, bool ignoreCase, int groupCount, bool framedLines, bool withLeadingScan,
               bool groupsExact);
  // RE2 compiled and the subject converted, on the first search; kFound when both are ready.
  Outcome Prepare(std::u16string_view subject);
  bool PrepareText(std::u16string_view subject);
  // The UTF-8 offset of a UTF-16 offset at or after the cursor, moving the cursor there.
  std::size_t ByteOffset(std::u16string_view subject, std::size_t units);
  std::size_t UnitBytes(std::u16string_view subject, std::size_t unit) const;
  // The UTF-16 offsets of byte offsets at or after the cursor (kUnset stays kUnset).
  std::vector<std::size_t> UnitOffsets(std::u16string_view subject, const std::vector<std::size_t>& bytes) const;

  std::string pattern_;
  bool ignoreCase_;
  std::unique_ptr<re2::RE2> engine_;
  bool engineTried_ = false;
  int groupCount_;
  bool framedLines_;
  // The pattern starts with its own lazy scan over whole characters and is run anchored:
  // a pattern that can match the empty text (or one over framed terminators) must never
  // start a match inside a character's bytes.
  bool withLeadingScan_;
  bool groupsExact_;
  bool textReady_ = false;
  bool textValid_ = false;
  std::string text_;
  std::size_t cursorUnits_ = 0;
  std::size_t cursorBytes_ = 0;
};

}  // namespace engine
