// Code page 936 by table lookup. The whole mapping of ICU's windows-936 converter is read out
// of the converter at build time into constant tables; every conversion is one loop over the
// bytes or units with exactly the converter's results (the tests compare the two for every
// byte pair and every unit), without opening ICU.
#pragma once

#include <string>
#include <string_view>

#include "winapi/codepage/icu_conversion.h"

#ifndef _WIN32
namespace standin {

// Appends the units of `bytes` to `units`: never a surrogate, so always valid UTF-16. With
// kSubstitute an invalid or truncated sequence becomes U+FFFD; with kFail the result is
// false at the first one and nothing is appended.
bool AppendDecodedCodePage936(std::string_view bytes, OnInvalid onInvalid, std::u16string& units);

// The units of `bytes` written from `units` on (room for one unit per byte), substituting
// as above; the number written, or -1 when the tables cannot be had.
std::ptrdiff_t DecodeCodePage936Into(std::string_view bytes, char16_t* units);
// The same with room for only `room` units (at least as many as the bytes give): nothing is
// written beyond them, so that parts of one text can be decoded side by side in place.
std::ptrdiff_t DecodeCodePage936Into(std::string_view bytes, char16_t* units, std::size_t room);
// How many units DecodeCodePage936Into writes for `bytes`; -1 when the tables cannot be had.
std::ptrdiff_t CodePage936UnitCount(std::string_view bytes);

// Appends the bytes of `units` to `bytes`. A character that code page 936 lacks (every
// character beyond U+FFFF among them) and a lone surrogate become the default character,
// once per character; with kFail the result is false at the first one.
bool AppendEncodedCodePage936(std::u16string_view units, const EncodeOptions& options, std::string& bytes);

// The bytes of `units` written from `bytes` on (room for two bytes a unit), with the code
// page's own default character; the number written, or -1 when the tables cannot be had.
std::ptrdiff_t EncodeCodePage936Into(std::u16string_view units, char* bytes);

// Whether encoding `units` and decoding the bytes again gives back the very same units: true
// when each unit is ASCII other than zero or a character of two bytes that decodes to
// itself, false for anything else (the euro sign's single byte, U+FFFD, characters the code
// page lacks, surrogates, zero), even where the round trip would happen to keep it.
bool CodePage936KeepsUnits(std::u16string_view units);
// The same for one unit: CodePage936KeepsUnits holds exactly where it holds for every unit.
bool CodePage936KeepsUnit(char16_t unit);

}  // namespace standin
#endif
