// A console shows characters (WriteConsoleW, whatever its code page); a pipe or a file takes
// the UTF-8 bytes; a box shows the text without its last line break.
#include "app/win32/command_line_box.h"

#include <windows.h>

#include <cstdlib>

#include "winapi/system/code_page_win.h"

namespace velthorn {

std::vector<std::string> ProgramArgumentsUtf8() {
  std::vector<std::string> arguments;
  for (int index = 1; index < __argc && __wargv != nullptr; ++index) {
    arguments.push_back(CodePageFromWide(CP_UTF8, __wargv[index]));
  }
  return arguments;
}

void TellInStreamOrBox(const std::string& text, bool isError) {
  const std::wstring wide = WideFromCodePage(CP_UTF8, text);
  HANDLE stream = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (stream != nullptr && stream != INVALID_HANDLE_VALUE && GetFileType(stream) != FILE_TYPE_UNKNOWN) {
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(stream, &mode)) {
      WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
      WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    return;
  }
  std::wstring shown = wide;
  if (!shown.empty() && shown.back() == L'\n') shown.pop_back();
  MessageBoxW(nullptr, shown.c_str(), L"velthorn", MB_OK | (isError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace velthorn
