// What a failed libcurl transfer means in the system stack's terms: the WinHTTP error code
// that GetLastError would report, and a short English account of the cause.
#pragma once

#include <string>

#include "winapi/last_error.h"
#include "winapi/win_types.h"

#ifndef _WIN32
typedef void CURL;

namespace standin::winhttp {

struct FailureContext {
  std::string Host;            // the host the transfer was for
  bool BodyStarted = false;    // the response's headers had all arrived
  bool HeaderOverflow = false; // the header block outgrew its limit
};

// curlCode is the transfer's CURLcode, errorBuffer libcurl's message for it (may be empty).
// A header line too long for libcurl itself (it gives up on one of 100 KiB as "out of
// memory") has passed the header block's limit too, and is told so.
SystemError FailureOfTransfer(CURL* easy, int curlCode, const char* errorBuffer, const FailureContext& context);

}  // namespace standin::winhttp
#endif
