// Byte offsets in code page 936 of places in a UTF-16 subject, for RegexObject's Position (or
// in UTF-8, for a subject that was UTF-8 or is shown so). Reading places in ascending order
// costs time linear in the subject: a cursor remembers how many bytes the units before it take.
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

// The bytes the offsets count.
enum class SubjectBytes { CodePage936, Utf8 };

// The bytes `units` take in code page 936, as the offsets count them by default.
std::size_t AnsiByteLength(std::u16string_view units);

class SubjectOffsets {
 public:
  explicit SubjectOffsets(SubjectBytes bytes = SubjectBytes::CodePage936) : bytes_(bytes) {}

  // Starts over for a new subject (null: none).
  void Reset(std::shared_ptr<const engine::UnitString> subject);

  // The byte length of the subject's first `units` UTF-16 units.
  std::int32_t ByteOffset(std::size_t units);

  // `units` in the bytes counted.
  std::string BytesOf(std::u16string_view units) const;

  // The subject in the bytes counted, converted on first use.
  const std::string& SubjectText();

  // The byte offset given for a group (its match's groups have no place of their own): that
  // of the first occurrence of its text at or after its match's start, the match's own for
  // the empty text, -1 when the text occurs nowhere there.
  std::int32_t GroupByteOffset(std::int32_t matchStart, const Text& matchText, const Text& groupText);

 private:
  friend std::size_t AnsiByteLength(std::u16string_view units);
  std::size_t Length(std::u16string_view units) const;
  // Where `sought` first is in `text`, a byte offset; negative nowhere.
  std::int32_t Find(const std::string& text, const std::string& sought) const;

  SubjectBytes bytes_;
  std::shared_ptr<const engine::UnitString> subject_;
  std::size_t cursorUnits_ = 0;
  std::size_t cursorBytes_ = 0;
  std::optional<std::string> subjectText_;
};

}  // namespace velthorn
