// Character boundaries of code page 936 texts: a byte of 0x80 or above and the byte after
// it form one character; a lead byte that ends the text is a character by itself.
#pragma once

#include <cstddef>
#include <string_view>

namespace velthorn {

inline bool IsLeadByte(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

// Length in bytes (1 or 2) of the character that starts at offset (offset < text.size()).
inline std::size_t CharacterLength(std::string_view text, std::size_t offset) {
  return IsLeadByte(text[offset]) && offset + 1 < text.size() ? 2 : 1;
}

// From the character start `from` (at most target), the first character start at or after
// target: target itself, or target + 1 when target is the second byte of a character.
std::size_t SkipToCharacterStart(std::string_view text, std::size_t from, std::size_t target);

// The start of the character that holds the byte at offset (offset < text.size()).
std::size_t CharacterStartAt(std::string_view text, std::size_t offset);

// Walks character starts forward through a text, for callers that test increasing positions.
class CharacterCursor {
 public:
  explicit CharacterCursor(std::string_view text) : text_(text) {}
  // True when position is a character start; positions must not decrease between calls.
  bool IsCharacterStart(std::size_t position) {
    if (position > at_) at_ = SkipToCharacterStart(text_, at_, position);
    return at_ == position;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace velthorn
