// Which converter a Windows code page number stands for on the POSIX build.
#pragma once

#include <optional>

#include "winapi/codepage/icu_conversion.h"
#include "winapi/win_types.h"

#ifndef _WIN32
namespace standin {

// 936 and the system code page aliases (the system code page is 936 here), or UTF-8.
std::optional<CodePageCharset> CharsetOfCodePage(UINT codePage);

}  // namespace standin
#endif
