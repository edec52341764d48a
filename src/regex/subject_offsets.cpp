// Each step converts only the units between the cursor and the place asked for; the sum of
// the converted lengths is the byte length of everything before the place.
#include "regex/subject_offsets.h"

#include <algorithm>
#include <limits>

#include "text/text_operations.h"
#include "winapi/com/ansi_string.h"

namespace velthorn {

namespace {

constexpr std::size_t kCountedPieceUnits = std::size_t{1} << 16;

}  // namespace

// The bytes `units` take in the code page, counted a piece at a time, so that the place of a
// match far into a large page costs no copy of everything before it. A piece never ends
// between the two halves of a surrogate pair, which convert as one character.
std::size_t AnsiByteLength(std::u16string_view units) {
  std::size_t bytes = 0;
  while (!units.empty()) {
    std::size_t take = std::min(units.size(), kCountedPieceUnits);
    if (take < units.size() && units[take - 1] >= 0xD800 && units[take - 1] <= 0xDBFF) --take;
    bytes += com::AnsiFromString(units.substr(0, take)).size();
    units.remove_prefix(take);
  }
  return bytes;
}

void SubjectOffsets::Reset(std::shared_ptr<const engine::UnitString> subject) {
  subject_ = std::move(subject);
  cursorUnits_ = 0;
  cursorBytes_ = 0;
  subjectText_.reset();
}

std::int32_t SubjectOffsets::ByteOffset(std::size_t units) {
  if (!subject_) return 0;
  const std::u16string_view subject = subject_->View();
  units = std::min(units, subject.size());
  if (units < cursorUnits_) {
    cursorUnits_ = 0;
    cursorBytes_ = 0;
  }
  const std::u16string_view stretch = subject.substr(cursorUnits_, units - cursorUnits_);
  cursorBytes_ += AnsiByteLength(stretch);
  cursorUnits_ = units;
  return static_cast<std::int32_t>(std::min<std::size_t>(cursorBytes_, std::numeric_limits<std::int32_t>::max()));
}

const Text& SubjectOffsets::SubjectText() {
  if (!subjectText_) subjectText_ = subject_ ? com::AnsiFromString(subject_->View()) : Text();
  return *subjectText_;
}

std::int32_t SubjectOffsets::GroupByteOffset(std::int32_t matchStart, const Text& matchText, const Text& groupText) {
  if (groupText.empty()) return matchStart;
  // A group lies within its match, so its text first occurs there: searching the match's
  // own text finds it without scanning the subject. Only a group inside a look-ahead can
  // lie beyond the match.
  const int inMatch = TextFind(matchText, groupText);
  if (inMatch >= 1) return matchStart + inMatch - 1;
  const int afterStart = TextFind(SubjectText().substr(static_cast<std::size_t>(matchStart)), groupText);
  return afterStart >= 1 ? matchStart + afterStart - 1 : -1;
}

}  // namespace velthorn
