// What the plain start-up GET gives on every platform: the body and why it failed or ended
// early, together, so that no caller has to ask afterwards.
#pragma once

#include <string>

#include "seams/text_types.h"

namespace velthorn {

// The response body as raw bytes, whatever the status (empty when the connection or the
// request failed, what had arrived when reading broke off or the time limit ended it), and
// the cause in the words WebRequest uses ("connection refused", "total time limit reached
// while reading the body", "more than 10 redirects", ...; empty when the body came whole).
struct HttpGetResult {
  ByteBuffer Body;
  std::string Cause;
  // The answer's status code and reason ("404 Not Found"), which the window never looks at;
  // empty when no answer came.
  Text Status = {};
};

}  // namespace velthorn
