// The system's value types: texts are code page 936 byte strings, buffers are counted bytes.
#pragma once

#include <string>
#include <vector>

namespace velthorn {

// A byte string in code page 936 (GBK) without zero bytes inside; a byte of 0x80 or
// above starts a two-byte character. Lengths and positions count bytes.
using Text = std::string;

// Counted bytes that may hold zero bytes (page bodies, UTF-16LE strings).
using ByteBuffer = std::string;

// An ordered list of texts, numbered from 1 by the callers.
using TextList = std::vector<Text>;

}  // namespace velthorn
