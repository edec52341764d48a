// The calling thread's last error of the WinHTTP stand-in, as GetLastError reports the
// system's: set where a call fails, kept until the next failure.
#pragma once

#include <string>

#include "winapi/last_error.h"
#include "winapi/win_types.h"

#ifndef _WIN32
namespace standin::winhttp {

void SetLastError(DWORD code, std::string detail = {});

}  // namespace standin::winhttp
#endif
