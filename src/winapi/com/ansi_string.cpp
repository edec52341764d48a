// On POSIX the code page 936 core does the work.
#include "winapi/com/ansi_string.h"

#include "winapi/codepage/code_page_936.h"

namespace com {

std::u16string StringFromAnsi(std::string_view text) { return standin::DecodeCodePage936(text); }

std::string AnsiFromString(std::u16string_view units) { return standin::EncodeCodePage936(units); }

}  // namespace com
