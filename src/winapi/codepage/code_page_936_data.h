// The mapping of code page 936 as constant tables, generated at build time from ICU's
// windows-936 converter (code_page_936_table_generator.cpp): nothing is read out of a
// converter when the program runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "code_page_936_counts.h"  // generated beside the tables

namespace standin::code_page_936 {

inline constexpr std::size_t kHighBytes = 0x80;  // bytes 0x80..0xFF: lead bytes and the few single ones

// The unit of a byte of 0x80 or above followed by any byte, at [(lead - 0x80) * 256 + next];
// U+FFFD where the two are invalid.
extern const char16_t kPairUnits[kHighBytes * 256];
// The unit of a byte of 0x80 or above that ends the input.
extern const char16_t kAtEndUnits[kHighBytes];
// A character that starts with a lead byte takes the next byte as its second exactly where
// kTakesSecond[lead] and kIsSecond[next] are both 1 (the generator checks every pair).
extern const std::uint8_t kTakesSecond[256];
extern const std::uint8_t kIsSecond[256];

// For every unit of the Basic Multilingual Plane: its one or two bytes (two as lead << 8 |
// second), kUnmappable, or kDropped for the default-ignorable characters (U+200B, U+FEFF, ...)
// that the converter leaves out silently. Neither is a pair of code page 936 bytes.
inline constexpr std::uint16_t kUnmappable = 0xFFFF;
inline constexpr std::uint16_t kDropped = 0xFFFE;
extern const std::uint16_t kEncoded[0x10000];

// One bit a unit: a character of two bytes that decode to itself in any context.
extern const std::uint64_t kKeeps[0x10000 / 64];

// The code page's own default character.
inline constexpr std::size_t kDefaultCharacterLength = VELTHORN_CODE_PAGE_936_DEFAULT_CHARACTER_LENGTH;
extern const unsigned char kDefaultCharacter[kDefaultCharacterLength];

// The characters beyond the plane that the converter leaves out silently, in order; it
// substitutes every other one.
struct CodePointRange {
  char32_t First;
  char32_t Last;
};
inline constexpr std::size_t kDroppedBeyondThePlaneCount = VELTHORN_CODE_PAGE_936_DROPPED_RANGES;
extern const CodePointRange kDroppedBeyondThePlane[kDroppedBeyondThePlaneCount];

}  // namespace standin::code_page_936
