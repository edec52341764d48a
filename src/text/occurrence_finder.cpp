// A memchr/memcmp scan for the usual case, and a Knuth-Morris-Pratt scan once the quick scan
// has compared more bytes than the text holds, so that no input makes the search quadratic.
#include "text/occurrence_finder.h"

#include <cstring>

namespace velthorn {
namespace {

char LowerAscii(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

// Lower-cases the ASCII letters that are characters by themselves; second bytes stay.
std::string FoldOneByteLetters(std::string_view text) {
  std::string folded(text);
  for (std::size_t offset = 0; offset < folded.size();) {
    const std::size_t length = CharacterLength(folded, offset);
    if (length == 1) folded[offset] = LowerAscii(folded[offset]);
    offset += length;
  }
  return folded;
}

bool EndsInsideCharacter(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    if (IsLeadByte(text[offset]) && offset + 1 == text.size()) return true;
    offset += CharacterLength(text, offset);
  }
  return false;
}

}  // namespace

OccurrenceFinder::OccurrenceFinder(std::string_view text, std::string_view sought, bool caseInsensitive)
    : text_(text), sought_(sought), soughtEndsInsideCharacter_(EndsInsideCharacter(sought)),
      cursor_(text) {
  // Bytes of 0x80 and above are never folded, so the folded texts keep every boundary.
  if (caseInsensitive) {
    foldedText_ = FoldOneByteLetters(text);
    foldedSought_ = FoldOneByteLetters(sought);
    text_ = foldedText_;
    sought_ = foldedSought_;
  }
}

bool OccurrenceFinder::Accepted(std::size_t offset) {
  if (!cursor_.IsCharacterStart(offset)) return false;
  // Within an occurrence the text's characters line up with the sought text's, so only its
  // last byte can end in the middle of a character.
  return !soughtEndsInsideCharacter_ || offset + sought_.size() == text_.size();
}

std::size_t OccurrenceFinder::FindFrom(std::size_t from) {
  if (from > text_.size() || text_.size() - from < sought_.size()) return kNone;
  if (prefixTable_.empty()) return ScanWithFirstByte(from);
  return ScanWithPrefixTable(from);
}

std::size_t OccurrenceFinder::ScanWithFirstByte(std::size_t from) {
  const std::size_t soughtLength = sought_.size();
  const std::size_t lastStart = text_.size() - soughtLength;
  const std::size_t workBound = 2 * text_.size() + 4096;
  while (from <= lastStart) {
    const void* hit = std::memchr(text_.data() + from, sought_[0], lastStart - from + 1);
    if (hit == nullptr) return kNone;
    const auto candidate = static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
    quickScanWork_ += soughtLength;
    if (std::memcmp(text_.data() + candidate + 1, sought_.data() + 1, soughtLength - 1) == 0 &&
        Accepted(candidate)) {
      return candidate;
    }
    from = candidate + 1;
    if (quickScanWork_ > workBound) return ScanWithPrefixTable(from);
  }
  return kNone;
}

std::size_t OccurrenceFinder::ScanWithPrefixTable(std::size_t from) {
  const std::size_t soughtLength = sought_.size();
  if (prefixTable_.empty()) {
    // prefixTable_[i]: length of the longest proper prefix of sought_[0..i] that is also its suffix.
    prefixTable_.assign(soughtLength, 0);
    for (std::size_t i = 1, matched = 0; i < soughtLength; ++i) {
      while (matched > 0 && sought_[i] != sought_[matched]) matched = prefixTable_[matched - 1];
      if (sought_[i] == sought_[matched]) ++matched;
      prefixTable_[i] = matched;
    }
  }
  std::size_t matched = 0;
  for (std::size_t position = from; position < text_.size(); ++position) {
    while (matched > 0 && text_[position] != sought_[matched]) matched = prefixTable_[matched - 1];
    if (text_[position] == sought_[matched]) ++matched;
    if (matched == soughtLength) {
      const std::size_t candidate = position + 1 - soughtLength;
      if (Accepted(candidate)) return candidate;
      matched = prefixTable_[matched - 1];
    }
  }
  return kNone;
}

}  // namespace velthorn
