// The runtime operations of the platform the program is built for (program directory, INI
// values, clock, plain GET), for front ends that bring only their own window part, and the
// same operations called directly by those without a window (watch); the plain GET with the
// caller's total time limit and its cause.
#pragma once

#ifdef _WIN32
#include "runtime/win32/win32_runtime.h"
#include "runtime/win32/wininet_http_get.h"
#else
#include "runtime/http_get.h"
#include "runtime/runtime_operations.h"
#endif

namespace velthorn {
#ifdef _WIN32
using PlatformRuntimeOperations = Win32RuntimeOperations;
inline Text PlatformProgramDirectory() { return Win32ProgramDirectory(); }
inline std::filesystem::path PlatformPathFromText(const Text& fileName) { return Win32PathFromText(fileName); }
// The file that ReadIniValue reads for this name: always the one named.
inline std::filesystem::path PlatformConfigurationFileToRead(const Text& fileName) {
  return Win32PathFromText(fileName);
}
inline Text PlatformReadIniValue(const Text& fileName, const Text& section, const Text& key) {
  return Win32ReadIniValue(fileName, section, key);
}
// The plain GET of the runtime operations, with the caller's limits and total time limit, and
// its cause.
inline HttpGetResult PlatformHttpGet(const Text& address, const HttpGetLimits& limits,
                                     const RequestDeadline& deadline) {
  return WinInetHttpGet(address, limits, deadline);
}
#else
using PlatformRuntimeOperations = RuntimeWindowOperations;
inline Text PlatformProgramDirectory() { return RuntimeProgramDirectory(); }
inline std::filesystem::path PlatformPathFromText(const Text& fileName) { return NativePathFromText(fileName); }
// The file that ReadIniValue reads for this name: the user's configuration file in place of a
// missing 配置.ini beside the program.
inline std::filesystem::path PlatformConfigurationFileToRead(const Text& fileName) {
  return RuntimeConfigurationFileToRead(fileName);
}
inline Text PlatformReadIniValue(const Text& fileName, const Text& section, const Text& key) {
  return RuntimeReadIniValue(fileName, section, key);
}
// The plain GET of the runtime operations, with the caller's limits and total time limit, and
// its cause.
inline HttpGetResult PlatformHttpGet(const Text& address, const HttpGetLimits& limits,
                                     const RequestDeadline& deadline) {
  return HttpGet(address, limits, deadline);
}
#endif
}  // namespace velthorn
