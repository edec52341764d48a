// RegexObject over the late-bound engine. Every engine access that fails gives the empty
// value of its kind and the operation goes on with it.
#include "regex/regex_object.h"

#include <algorithm>

#include "seams/system_bindings.h"
#include "text/text_operations.h"
#include "winapi/com/ansi_string.h"

namespace velthorn {

namespace {

// "#引号", the stand-in for a double-quote character in stored patterns.
const Text kQuoteMarker = "#\xD2\xFD\xBA\xC5";

Text TextFromVariant(const com::Variant& value) { return com::AnsiFromString(value.AsStringView()); }

bool InitializationSucceeded(HRESULT result) { return result == S_OK || result == S_FALSE; }

}  // namespace

Text ReplaceQuoteMarkers(const Text& pattern) {
  return TextReplace(pattern, kQuoteMarker, "\"", 1, -1, /*CaseSensitive=*/true);
}

RegexObject::RegexObject() : comInitialization_(bound::CoInitialize(nullptr)) {}

RegexObject::RegexObject(const RegexObject& source, CopyOf) : RegexObject() {
  Engine = source.Engine;
  Matches = source.Matches;
  Subject = source.Subject;
  offsets_.Reset(Subject.AsSharedString());
}

RegexObject::~RegexObject() { Destroy(); }

void RegexObject::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  Engine.Release();
  ForgetMatches();
  Subject.Clear();
  offsets_.Reset(nullptr);
  // Only an initialisation that took place is undone: a failed one left nothing to undo,
  // and undoing it anyway would tear down the thread's COM under another object.
  if (InitializationSucceeded(comInitialization_)) bound::CoUninitialize();
}

RegexObject RegexObject::Copy() const { return RegexObject(*this, CopyOf{}); }

bool RegexObject::Create(const Text& PatternText, std::string_view SubjectText, std::optional<bool> CaseSensitive,
                         std::optional<bool> MultilineMode, std::optional<bool> FindAll,
                         std::optional<bool> ReplaceQuoteMarker) {
  Engine.Release();
  ForgetMatches();
  Engine = com::ComObject::Create("VBScript.RegExp");
  Engine.PutProperty("IgnoreCase", !CaseSensitive.value_or(false));
  Engine.PutProperty("Multiline", MultilineMode.value_or(true));
  Engine.PutProperty("Global", FindAll.value_or(true));
  const Text workingPattern = ReplaceQuoteMarker.value_or(false) ? ReplaceQuoteMarkers(PatternText) : PatternText;
  Engine.PutProperty("Pattern", com::StringFromAnsi(workingPattern));
  Subject.Clear();
  Subject = com::Variant(com::SharedStringFromAnsi(SubjectText));
  offsets_.Reset(Subject.AsSharedString());
  Matches = Engine.CallMethod("Execute", {Subject}).AsObject();
  failureReason_.clear();
  if (Matches.IsEmpty()) KeepFailureReason();
  return !Matches.IsEmpty();
}

void RegexObject::KeepFailureReason() {
  failureReason_ = Engine.IsEmpty() ? Text("the regular-expression engine \"VBScript.RegExp\" could not be created")
                                    : com::AnsiFromString(com::LastErrorDescription());
}

void RegexObject::NoOperation() {}

Text RegexObject::GetPattern() const { return TextFromVariant(Engine.GetProperty("Pattern")); }

Text RegexObject::ReplaceMatches(const Text& Replacement) {
  const com::Variant replaced = Engine.CallMethod("Replace", {Subject, com::StringFromAnsi(Replacement)});
  failureReason_.clear();
  if (replaced.IsEmpty()) KeepFailureReason();
  return TextFromVariant(replaced);
}

std::int32_t RegexObject::MatchCount() const { return Matches.GetProperty("Count").AsInt(); }

const RegexObject::MatchEntry& RegexObject::MatchItem(std::int32_t MatchIndex) const {
  if (MatchIndex != cachedIndex_ || MatchIndex < 1) {
    cachedIndex_ = 0;
    cached_ = MatchEntry{};
    if (MatchIndex >= 1) {
      cached_.Match = Matches.GetProperty(members_.MatchItem, {MatchIndex - 1}).AsObject();
      cached_.Groups = cached_.Match.GetProperty(members_.Groups).AsObject();
      // Every match of a run has the pattern's groups: their number is read once.
      if (!cached_.Groups.IsEmpty() && runGroupCount_ < 0) runGroupCount_ = cached_.Groups.GetProperty("Count").AsInt();
      cached_.GroupCount = cached_.Groups.IsEmpty() ? 0 : runGroupCount_;
      cachedIndex_ = MatchIndex;
    }
  }
  return cached_;
}

void RegexObject::ForgetMatches() {
  Matches.Release();
  members_ = RunMembers{};
  runGroupCount_ = -1;
  cachedIndex_ = 0;
  cached_ = MatchEntry{};
}

Text RegexObject::MatchText(std::int32_t MatchIndex, std::int32_t* Position) {
  const com::ComObject& match = MatchItem(MatchIndex).Match;
  Text text = TextFromVariant(match.GetProperty("Value"));
  if (Position != nullptr) *Position = match.IsEmpty() ? -1 : MatchPosition(match);
  return text;
}

std::int32_t RegexObject::MatchStart(std::int32_t MatchIndex) {
  const com::ComObject& match = MatchItem(MatchIndex).Match;
  return match.IsEmpty() ? -1 : MatchPosition(match);
}

Text RegexObject::SubMatchText(std::int32_t MatchIndex, std::int32_t GroupIndex, std::int32_t* Position) {
  Text text = TextFromVariant(SubMatchString(MatchIndex, GroupIndex));
  if (Position != nullptr) {
    const MatchEntry& entry = MatchItem(MatchIndex);
    const bool groupExists = GroupIndex >= 1 && GroupIndex <= entry.GroupCount;
    *Position = groupExists ? GroupPosition(entry.Match, text) : -1;
  }
  return text;
}

com::Variant RegexObject::SubMatchString(std::int32_t MatchIndex, std::int32_t GroupIndex) {
  const MatchEntry& entry = MatchItem(MatchIndex);
  if (GroupIndex < 1 || GroupIndex > entry.GroupCount) return com::Variant();
  return entry.Groups.GetProperty(members_.GroupItem, {GroupIndex - 1});
}

std::int32_t RegexObject::GroupPosition(const com::ComObject& match, const Text& groupText) {
  const std::int32_t matchStart = MatchPosition(match);
  if (groupText.empty()) return matchStart;  // without reading the match's text
  return offsets_.GroupByteOffset(matchStart, TextFromVariant(match.GetProperty("Value")), groupText);
}

std::int32_t RegexObject::MatchPosition(const com::ComObject& match) {
  const std::int32_t firstIndex = match.GetProperty("FirstIndex").AsInt();
  return offsets_.ByteOffset(static_cast<std::size_t>(std::max(0, firstIndex)));
}

std::int32_t RegexObject::SubMatchCount() const {
  return MatchItem(1).GroupCount;
}

}  // namespace velthorn
