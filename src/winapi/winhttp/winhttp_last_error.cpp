// One error per thread, as the system keeps it: requests on other threads never overwrite it.
#include "winapi/winhttp/winhttp_last_error.h"

namespace {
thread_local SystemError lastError;
}  // namespace

SystemError LastSystemError() { return lastError; }

namespace standin::winhttp {

void SetLastError(DWORD code, std::string detail) { lastError = {code, std::move(detail)}; }

}  // namespace standin::winhttp
