// A test hook of the WinHTTP stand-in: while a recorder lives, every call of the fifteen
// functions on its thread is logged in order with its arguments, and one function can be made to fail
// (as the system stack fails it), so that every exit of a caller can be reached.
#pragma once

#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
namespace standin {

class WinHttpCallRecorder {
 public:
  WinHttpCallRecorder();
  ~WinHttpCallRecorder();
  WinHttpCallRecorder(const WinHttpCallRecorder&) = delete;
  WinHttpCallRecorder& operator=(const WinHttpCallRecorder&) = delete;

  // One line per call: the function name, then its arguments separated by "|" (UTF-16
  // strings as UTF-8, null as "null", handles as "0" or "h").
  std::vector<std::string> Calls;
  // The function whose calls fail without doing anything; empty: none.
  std::string FailingFunction;
  // How many calls of FailingFunction pass before the failures start.
  int PassingCallsBeforeFailure = 0;

  // The calls of one function only.
  std::vector<std::string> CallsOf(const std::string& function) const;
};

// Records the call when a recorder is active; true when the call is to fail. The detail is
// only built while recording.
bool RecordWinHttpCall(const char* function, const std::function<std::string()>& detail);

}  // namespace standin
#endif
