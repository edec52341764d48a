// Forward scanning of character starts, eight ASCII bytes at a time where it can.
#include "text/character_scan.h"

#include <cstdint>
#include <cstring>

namespace velthorn {
namespace {

bool EightAsciiBytes(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

}  // namespace

std::size_t SkipToCharacterStart(std::string_view text, std::size_t from, std::size_t target) {
  while (from < target) {
    if (target - from >= 8 && EightAsciiBytes(text.data() + from)) {
      from += 8;
    } else {
      from += CharacterLength(text, from);
    }
  }
  return from;
}

std::size_t CharacterStartAt(std::string_view text, std::size_t offset) {
  const std::size_t start = SkipToCharacterStart(text, 0, offset);
  return start == offset ? offset : offset - 1;
}

}  // namespace velthorn
