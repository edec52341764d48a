// Measure, then fill: both conversions in the two calls the system's converters want.
#include "winapi/system/code_page_win.h"

#include <windows.h>

namespace velthorn {

std::wstring WideFromCodePage(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  // The length is passed explicitly, so the count includes no terminator and the string is sized
  // to exactly the converted units.
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), units);
  return wide;
}

int WideFromCodePageInto(unsigned codePage, std::string_view bytes, wchar_t* wide, std::size_t room) {
  // The converter treats a length of 0 as an error, and its 0 would come out below as -1; empty
  // input is a success that writes nothing.
  if (bytes.empty()) return 0;
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide,
                                        static_cast<int>(room));
  // The converter returns 0 on failure, which includes a target with too little room for the whole
  // text.
  return units > 0 ? units : -1;
}

std::string CodePageFromWide(unsigned codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  // A failed measurement ends here, before a negative or zero size could reach the string
  // constructor.
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace velthorn
