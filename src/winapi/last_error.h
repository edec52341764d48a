// The calling thread's last system error: the code the failing function left (GetLastError)
// and, from the POSIX stand-ins, a short English account where they know more than the code
// says ("connection refused", "certificate not trusted: ..."). The system gives no account.
// Kept free of the WinHTTP header, which cannot share a file with WinINet's.
#pragma once

#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

struct SystemError {
  std::uint32_t Code = 0;
  std::string Detail;  // empty: the code says all that is known
};

#ifdef _WIN32
inline SystemError LastSystemError() { return {static_cast<std::uint32_t>(::GetLastError()), {}}; }
#else
// Set by the WinHTTP stand-in on the thread whose call failed.
SystemError LastSystemError();
#endif
