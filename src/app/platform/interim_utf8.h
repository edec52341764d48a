// Code page 936 <-> UTF-8 for the platform layer until the text helpers provide it.
#pragma once

#include <string>
#include <string_view>

#include "text/text_types.h"

namespace velthorn {
std::string TextToUtf8(const Text& text);
Text TextFromUtf8(std::string_view utf8);
}  // namespace velthorn
