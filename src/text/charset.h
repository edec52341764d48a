// Texts to and from UTF-16LE buffers for the WinHTTP functions, through the code page
// conversions of the bindings table (code page 936 whatever the system's code page).
#pragma once

#include "seams/text_types.h"

namespace velthorn {

// The text's UTF-16 units, low byte first, and a zero unit (left off with DropTerminator);
// the empty buffer for the empty text or when the conversion fails. Bytes that are not
// valid code page 936 become U+FFFD.
ByteBuffer TextToUtf16(const Text& text, bool DropTerminator = false);

// The units of the buffer (an odd last byte is ignored) as a text, ending at the first zero
// unit; characters that code page 936 lacks become its default character '?'.
Text Utf16ToText(const ByteBuffer& utf16le);

}  // namespace velthorn
