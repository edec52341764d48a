// POSIX stand-in for the system's library loader: our stand-in "DLLs" are tables of
// exported functions, found by file name (letter case ignored) and export name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "winapi/win_types.h"

#ifndef _WIN32
struct StandInExport {
  const char* Name;
  FARPROC Address;
};
using StandInExports = std::vector<StandInExport>;

// Each stand-in module supplies its export table (defined in its own folder).
StandInExports WinHttpStandInExports();   // winapi/winhttp
StandInExports Ole32StandInExports();     // winapi/com
StandInExports Kernel32StandInExports();  // winapi/codepage

// A loaded module handle, or null when no stand-in library has that file name or what the
// module needs cannot be opened (winhttp.dll needs libcurl; see standin::LastLoadFailure).
HMODULE LoadLibraryA(LPCSTR fileName);
// The export's address, or null when the module does not export that name.
FARPROC GetProcAddress(HMODULE module, LPCSTR exportName);

namespace standin {
// Why the calling thread's last LoadLibraryA that found nothing failed ("winhttp.dll needs
// libcurl.so.4: ..."), where the system would leave only an error code.
const std::string& LastLoadFailure();
// How many times GetProcAddress has been asked for this export name (for tests).
std::size_t ExportLookupCount(const std::string& exportName);
}  // namespace standin
#endif
