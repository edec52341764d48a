// The system's texts (code page 936) as the UTF-16 strings of the W functions, and back.
#pragma once

#include <string>

#include "seams/text_types.h"

namespace velthorn {
// Invalid bytes become the converter's replacement character.
std::wstring WideFromText(const Text& text);
// Characters that code page 936 lacks become its default character.
Text TextFromWide(const std::wstring& wide);
}  // namespace velthorn
