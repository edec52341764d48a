// Code page 936 by table lookup. The whole mapping of ICU's windows-936 converter is read out
// of the converter once, on first use; every conversion after that is one loop over the bytes
// or units with exactly the converter's results (the tests compare the two for every byte
// pair and every unit), without a converter call, reset or settings to restore.
#pragma once

#include <string>
#include <string_view>

#include "winapi/codepage/icu_conversion.h"

#ifndef _WIN32
namespace standin {

// Appends the units of `bytes` to `units`. With kSubstitute an invalid or truncated
// sequence becomes U+FFFD; with kFail the result is false at the first one (what was
// appended stays).
bool AppendDecodedCodePage936(std::string_view bytes, OnInvalid onInvalid, std::u16string& units);

// Appends the bytes of `units` to `bytes`. A character that code page 936 lacks (every
// character beyond U+FFFF among them) and a lone surrogate become the default character,
// once per character; with kFail the result is false at the first one.
bool AppendEncodedCodePage936(std::u16string_view units, const EncodeOptions& options, std::string& bytes);

}  // namespace standin
#endif
