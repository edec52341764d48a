// ExtractBetween: the part of a text that lies between two markers.
#pragma once

#include "seams/text_types.h"

namespace velthorn {

// Texts that must hold a double quote spell it with this marker ("#引号").
inline constexpr const char* kQuoteMarker = "#\xD2\xFD\xBA\xC5";

// The bytes between the first LeftMarker at or after StartPosition and the first
// RightMarker after it; the empty text when either is missing. In both markers every
// quote marker stands for a double-quote character.
Text ExtractBetween(const Text& SourceText, const Text& LeftMarker, const Text& RightMarker, int StartPosition = 1,
                    bool CaseInsensitive = false);

// The text with every quote marker replaced by a double-quote character.
Text ResolveQuoteMarkers(const Text& text);

}  // namespace velthorn
