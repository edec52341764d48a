// Conversion between a code page and UTF-16 in one pass: code page 936 by the tables generated
// from ICU's converter, UTF-8 by the engine's UTF conversion; neither loads ICU. The shared
// core of the code page stand-ins (MultiByteToWideChar, WideCharToMultiByte) and of the text
// conversions of code page 936.
#pragma once

#include <string>
#include <string_view>

#ifndef _WIN32
namespace standin {

enum class CodePageCharset { kGbk936, kUtf8 };

// What to do with bytes or units that the code page cannot convert.
enum class OnInvalid { kSubstitute, kFail };

// Decodes bytes into UTF-16 units. With kSubstitute, invalid or truncated sequences become
// U+FFFD; with kFail the result is false and `units` is left empty.
bool DecodeBytes(CodePageCharset charset, std::string_view bytes, OnInvalid onInvalid, std::u16string& units);

struct EncodeOptions {
  OnInvalid onInvalid = OnInvalid::kSubstitute;
  // Bytes that stand for a character the code page cannot hold; empty: its own default.
  std::string_view defaultCharacter;
  // Set to true when the default character was used at least once (may be null).
  bool* usedDefaultCharacter = nullptr;
};

// Encodes UTF-16 units into the code page. A lone surrogate or a character the code page
// lacks becomes the default character (for UTF-8, the encoding of U+FFFD; the caller's
// default character applies to code page 936 only), or with kFail the result is false and
// `bytes` is left empty.
bool EncodeUnits(CodePageCharset charset, std::u16string_view units, const EncodeOptions& options,
                 std::string& bytes);

}  // namespace standin
#endif
