// POSIX stand-ins of kernel32's MultiByteToWideChar and WideCharToMultiByte for code page
// 936 (also reached as CP_ACP, CP_OEMCP and CP_THREAD_ACP, which are 936 here) and UTF-8,
// with the results the Windows functions document.
#pragma once

#include "winapi/win_types.h"

#ifndef _WIN32
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD MB_PRECOMPOSED = 0x1;
inline constexpr DWORD MB_USEGLYPHCHARS = 0x4;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
inline constexpr DWORD WC_DISCARDNS = 0x10;
inline constexpr DWORD WC_SEPCHARS = 0x20;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

namespace standin {
// Returns the units written, or with wideCapacity 0 the units needed; a length of -1
// converts up to and including the terminating zero, which the count then includes.
// 0 on failure: unknown code page or flags, bad arguments, a buffer too small (nothing is
// written then), or invalid input with MB_ERR_INVALID_CHARS. Without that flag invalid or
// truncated sequences become U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide,
                        int wideCapacity);

// Returns the bytes written, or with multiByteSize 0 the bytes needed; lengths and failures
// as MultiByteToWideChar. A character the code page cannot hold becomes the default
// character (defaultChar's first character, else '?'), and *usedDefaultChar tells whether
// that happened. WC_COMPOSITECHECK composes a base character and its combining marks first.
// UTF-8 takes no default character and only the flag WC_ERR_INVALID_CHARS.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                        int multiByteSize, LPCSTR defaultChar, LPBOOL usedDefaultChar);
}  // namespace standin
#endif
