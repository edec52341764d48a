// A recording double of the WinHTTP functions, bound in the bindings table in front of the
// stand-in's own: while a recorder lives, every call its thread makes through the table is
// logged in order with its arguments, and one function can be made to fail (as the system
// stack fails it), so that every exit of a caller can be reached. Calls of other threads go
// straight to the stand-in.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "seams/system_bindings.h"

namespace velthorn::testing {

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

  // Logs the call when it comes from the recorder's thread; true when it is to fail.
  bool Record(const char* function, const std::string& arguments);

 private:
  std::thread::id thread_ = std::this_thread::get_id();
  std::vector<std::unique_ptr<ScopedBinding>> doubles_;
};

}  // namespace velthorn::testing
