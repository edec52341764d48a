// SHA-256 (FIPS 180-4) of a byte string, as lower-case hexadecimal: a fixed-size name for
// text too long to keep, which no one can make collide with another.
#pragma once

#include <string>
#include <string_view>

namespace velthorn {

// 64 hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace velthorn
