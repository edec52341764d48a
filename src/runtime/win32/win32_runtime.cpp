// Program directory from GetModuleFileNameW, INI values through our reader, GetLocalTime.
#include "runtime/win32/win32_runtime.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "runtime/configuration_file.h"
#include "runtime/win32/win32_text.h"
#include "runtime/win32/wininet_http_get.h"
#include "winapi/profile/private_profile.h"

namespace velthorn {

Text Win32ProgramDirectory() {
  // Long paths: grow the buffer until the whole name fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  const std::size_t separator = name.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  name.resize(separator);
  while (!name.empty() && (name.back() == L'\\' || name.back() == L'/')) name.pop_back();
  return TextFromWide(name);
}

std::filesystem::path Win32PathFromText(const Text& fileName) { return std::filesystem::path(WideFromText(fileName)); }

Text Win32ReadIniValue(const Text& fileName, const Text& section, const Text& key) {
  const std::string_view name = profile::WithoutLeadingProfileSpaces(fileName);
  if (name.empty()) return {};
  return ReadConfigurationValue(Win32PathFromText(Text(name)), section, key);
}

DateTime Win32CurrentDateTime() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

ByteBuffer Win32RuntimeOperations::HttpGet(const Text& address) {
  return WinInetHttpGet(address, httpGetLimits_).Body;
}

}  // namespace velthorn
