// Byte offsets in code page 936 of places in a UTF-16 subject, for RegexObject's Position.
// Reading places in ascending order costs time linear in the subject: a cursor remembers
// how many bytes the units before it take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/unit_string.h"
#include "seams/text_types.h"

namespace velthorn {

// The bytes `units` take in code page 936, as the offsets below count them.
std::size_t AnsiByteLength(std::u16string_view units);

class SubjectOffsets {
 public:
  // Starts over for a new subject (null: none).
  void Reset(std::shared_ptr<const engine::UnitString> subject);

  // The byte length, in code page 936, of the subject's first `units` UTF-16 units.
  std::int32_t ByteOffset(std::size_t units);

  // The subject as a text, converted on first use.
  const Text& SubjectText();

  // The byte offset given for a group (its match's groups have no place of their own): that
  // of the first occurrence of its text at or after its match's start, the match's own for
  // the empty text, -1 when the text occurs nowhere there.
  std::int32_t GroupByteOffset(std::int32_t matchStart, const Text& matchText, const Text& groupText);

 private:
  std::shared_ptr<const engine::UnitString> subject_;
  std::size_t cursorUnits_ = 0;
  std::size_t cursorBytes_ = 0;
  std::optional<Text> subjectText_;
};

}  // namespace velthorn
