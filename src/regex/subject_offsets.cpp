// Each step converts only the units between the cursor and the place asked for; the sum of
// the converted lengths is the byte length of everything before the place.
#include "regex/subject_offsets.h"

#include <algorithm>
#include <limits>

#include "engine/utf_conversion.h"
#include "text/text_operations.h"
#include "winapi/com/ansi_string.h"

namespace velthorn {

namespace {

constexpr std::size_t kCountedPieceUnits = std::size_t{1} << 16;

}  // namespace

std::string SubjectOffsets::BytesOf(std::u16string_view units) const {
  return bytes_ == SubjectBytes::Utf8 ? engine::Utf8FromUnits(units) : com::AnsiFromString(units);
}

// The bytes `units` take, counted a piece at a time, so that the place of a match far into a
// large page costs no copy of everything before it. A piece never ends between the two halves
// of a surrogate pair, which convert as one character.
std::size_t SubjectOffsets::Length(std::u16string_view units) const {
  std::size_t bytes = 0;
  while (!units.empty()) {
    std::size_t take = std::min(units.size(), kCountedPieceUnits);
    if (take < units.size() && units[take - 1] >= 0xD800 && units[take - 1] <= 0xDBFF) --take;
    bytes += BytesOf(units.substr(0, take)).size();
    units.remove_prefix(take);
  }
  return bytes;
}

std::size_t AnsiByteLength(std::u16string_view units) {
  return SubjectOffsets(SubjectBytes::CodePage936).Length(units);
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
  cursorBytes_ += Length(stretch);
  cursorUnits_ = units;
  return static_cast<std::int32_t>(std::min<std::size_t>(cursorBytes_, std::numeric_limits<std::int32_t>::max()));
}

const std::string& SubjectOffsets::SubjectText() {
  if (!subjectText_) subjectText_ = subject_ ? BytesOf(subject_->View()) : std::string();
  return *subjectText_;
}

std::int32_t SubjectOffsets::Find(const std::string& text, const std::string& sought) const {
  if (bytes_ == SubjectBytes::CodePage936) return TextFind(text, sought) - 1;
  // UTF-8 is found where its bytes are: no sequence begins inside another.
  const std::size_t at = text.find(sought);
  return at == std::string::npos ? -1 : static_cast<std::int32_t>(at);
}

std::int32_t SubjectOffsets::GroupByteOffset(std::int32_t matchStart, const Text& matchText, const Text& groupText) {
  if (groupText.empty()) return matchStart;
  // A group lies within its match, so its text first occurs there: searching the match's
  // own text finds it without scanning the subject. Only a group inside a look-ahead can
  // lie beyond the match.
  const std::int32_t inMatch = Find(matchText, groupText);
  if (inMatch >= 0) return matchStart + inMatch;
  const std::int32_t afterStart = Find(SubjectText().substr(static_cast<std::size_t>(matchStart)), groupText);
  return afterStart >= 0 ? matchStart + afterStart : -1;
}

}  // namespace velthorn
