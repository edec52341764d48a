// Code page 936 conversions for the window layer (always 936, whatever the machine's own
// ANSI code page is).
#include "runtime/win32/win32_text.h"

#include "winapi/system/code_page_win.h"

namespace velthorn {

namespace {
constexpr unsigned kTextCodePage = 936;
}

std::wstring WideFromText(const Text& text) { return WideFromCodePage(kTextCodePage, text); }

Text TextFromWide(const std::wstring& wide) { return CodePageFromWide(kTextCodePage, wide); }

}  // namespace velthorn
