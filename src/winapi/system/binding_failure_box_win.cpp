// The binding failure box over MessageBoxW. The names are ASCII, so they widen unit by unit
// and the box needs no code page conversion of its own.
#include "winapi/system/binding_failure_box.h"

#include <windows.h>

#include <string>

namespace velthorn {

namespace {
std::wstring Widen(const char* ascii) {
  std::wstring wide;
  for (; *ascii != '\0'; ++ascii) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*ascii)));
  return wide;
}
}  // namespace

void ShowBindingFailureBox(const char* libraryFile, const char* functionName) {
  std::wstring text = L"\u65e0\u6cd5\u7ed1\u5b9a\u51fd\u6570 ";  // 无法绑定函数
  text += Widen(functionName);
  if (libraryFile[0] != '\0') {
    text += L"\uff08";  // （
    text += Widen(libraryFile);
    text += L"\uff09";  // ）
  }
  text += L"\uff0c\u7a0b\u5e8f\u7ed3\u675f\u3002";  // ，程序结束。
  MessageBoxW(nullptr, text.c_str(), L"\u81f4\u547d\u9519\u8bef", MB_OK | MB_ICONERROR | MB_TASKMODAL);  // 致命错误
}

}  // namespace velthorn
