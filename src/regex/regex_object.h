// RegexObject: one regular expression over one subject text, through the "VBScript.RegExp"
// engine reached by late binding. Texts cross this boundary in code page 936; the engine
// works on UTF-16. Matches and groups are numbered from 1; every failure gives the empty
// text or 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "regex/subject_offsets.h"
#include "seams/text_types.h"
#include "winapi/com/automation.h"
#include "winapi/win_types.h"

namespace velthorn {

// The pattern with each quote marker "#引号" (which stored patterns hold for a double quote)
// replaced by a double quote.
Text ReplaceQuoteMarkers(const Text& pattern);

class RegexObject {
 public:
  // All fields empty; COM initialised once on the calling thread for this object.
  RegexObject();
  // The Destroy steps, once.
  ~RegexObject();
  RegexObject(const RegexObject&) = delete;
  RegexObject& operator=(const RegexObject&) = delete;

  // Operations in slot order.

  // Releases Engine and Matches, clears Subject and undoes this object's COM initialisation;
  // later calls (and the destructor) do nothing more.
  void Destroy();
  // A new object sharing Engine and Matches (a reference of its own to each) with a copy of
  // Subject; it initialises COM for itself, so its own destruction keeps the count balanced.
  RegexObject Copy() const;
  // Runs PatternText over SubjectText (only read, so a view of a page will do); true when the
  // engine gave back a match collection, an empty one included. Omitted options: letter case
  // ignored, Multiline on, all matches, quote markers "#引号" left as they are.
  bool Create(const Text& PatternText, std::string_view SubjectText, std::optional<bool> CaseSensitive = std::nullopt,
              std::optional<bool> MultilineMode = std::nullopt, std::optional<bool> FindAll = std::nullopt,
              std::optional<bool> ReplaceQuoteMarker = std::nullopt);
  void NoOperation();
  // The engine's pattern as Create left it (quote markers replaced).
  Text GetPattern() const;
  // Subject with every match (only the first when FindAll was false) replaced.
  Text ReplaceMatches(const Text& Replacement);
  std::int32_t MatchCount() const;
  // The text of match MatchIndex. A passed Position receives the 0-based byte offset of the
  // match in the subject text (-1 when there is no such match).
  Text MatchText(std::int32_t MatchIndex, std::int32_t* Position = nullptr);
  // The text of group GroupIndex of match MatchIndex; empty when either does not exist or
  // the group took no part. A passed Position receives the byte offset of the first
  // occurrence of that text at or after the match's start (-1 when there is no such group).
  Text SubMatchText(std::int32_t MatchIndex, std::int32_t GroupIndex, std::int32_t* Position = nullptr);
  // The number of groups, from the first match; 0 when there is no match.
  std::int32_t SubMatchCount() const;

  // Not an operation of the class: the group SubMatchText gives, as the engine's UTF-16
  // string before any conversion (the empty Variant where SubMatchText gives empty text for
  // want of a match or group), for a reader that takes the units as they are.
  com::Variant SubMatchString(std::int32_t MatchIndex, std::int32_t GroupIndex);

  // Not an operation of the class: the Position MatchText gives, without taking the text.
  std::int32_t MatchStart(std::int32_t MatchIndex);

  // Not an operation of the class: whether copies of this object (Copy, made on the thread
  // that reads them) may read the matches on several threads at once. The engine's objects
  // say so; the system's are bound to the apartment of the thread that made them.
  bool MatchesReadableSideBySide() const { return Matches.ReadableSideBySide(); }

  // Not an operation of the class: why the last Create's run or ReplaceMatches failed, as
  // the engine said it; empty when it did not fail (or the engine gave no reason).
  const Text& FailureReason() const { return failureReason_; }

  com::ComObject Engine;
  com::ComObject Matches;
  com::Variant Subject;

 private:
  struct CopyOf {};
  RegexObject(const RegexObject& source, CopyOf);

  // Match item MatchIndex and its SubMatches; empty objects when there is no such match.
  struct MatchEntry {
    com::ComObject Match;
    com::ComObject Groups;
    std::int32_t GroupCount = 0;
  };
  const MatchEntry& MatchItem(std::int32_t MatchIndex) const;
  void ForgetMatches();
  std::int32_t MatchPosition(const com::ComObject& match);
  std::int32_t GroupPosition(const com::ComObject& match, const Text& groupText);

  // The members read for every match, each looked up once per run.
  struct RunMembers {
    com::NamedMember MatchItem{"Item"};
    com::NamedMember Groups{"SubMatches"};
    com::NamedMember GroupItem{"Item"};
  };
  mutable RunMembers members_;

  // The last match read: ShowPosts reads the four groups of one match after another.
  mutable std::int32_t cachedIndex_ = 0;
  mutable MatchEntry cached_;
  mutable std::int32_t runGroupCount_ = -1;  // not yet read
  void KeepFailureReason();

  Text failureReason_;
  HRESULT comInitialization_;
  bool destroyed_ = false;
  SubjectOffsets offsets_;
};

}  // namespace velthorn
