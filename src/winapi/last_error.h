// The calling thread's last system error: the code the failing function left (GetLastError)
// and, from the POSIX stand-ins, a short English account where they know more than the code
// says ("connection refused", "certificate not trusted: ..."). The system gives no account.
#pragma once

#include <string>

#include "winapi/win_types.h"

struct SystemError {
  DWORD Code = 0;
  std::string Detail;  // empty: the code says all that is known
};

#ifdef _WIN32
inline SystemError LastSystemError() { return {::GetLastError(), {}}; }
#else
// Set by the WinHTTP stand-in on the thread whose call failed.
SystemError LastSystemError();
#endif
