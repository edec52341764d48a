// Finds the occurrences of a sought text that begin and end on character starts, in time
// linear in the text whatever the text and the sought text hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/character_scan.h"

namespace velthorn {

class OccurrenceFinder {
 public:
  static constexpr std::size_t kNone = std::string_view::npos;

  // text must begin at a character start and outlive the finder; sought must not be empty.
  // With caseInsensitive, the letters A-Z and a-z of one-byte characters match either case.
  OccurrenceFinder(std::string_view text, std::string_view sought, bool caseInsensitive);

  // The offset of the first occurrence at or after `from`, or kNone. Offsets passed in must
  // not decrease; the end of the previous occurrence is a valid next `from`.
  std::size_t FindFrom(std::size_t from);

 private:
  bool Accepted(std::size_t offset);
  std::size_t ScanWithFirstByte(std::size_t from);
  std::size_t ScanWithPrefixTable(std::size_t from);

  std::string foldedText_;
  std::string foldedSought_;
  std::string_view text_;
  std::string_view sought_;
  // A sought text that ends with a lead byte would match half of a character there.
  bool soughtEndsInsideCharacter_ = false;
  CharacterCursor cursor_;
  // Bytes compared by the quick scan; past a bound the prefix-table scan takes over.
  std::size_t quickScanWork_ = 0;
  std::vector<std::size_t> prefixTable_;
};

}  // namespace velthorn
