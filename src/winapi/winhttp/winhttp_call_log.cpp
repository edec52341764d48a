// One recorder per thread, installed for its lifetime: it sees the calls of its own thread only,
// so requests on other threads neither reach its log nor race with it.
#include "winapi/winhttp/winhttp_call_log.h"

namespace standin {

namespace {
thread_local WinHttpCallRecorder* activeRecorder = nullptr;
}

WinHttpCallRecorder::WinHttpCallRecorder() { activeRecorder = this; }
WinHttpCallRecorder::~WinHttpCallRecorder() { activeRecorder = nullptr; }

std::vector<std::string> WinHttpCallRecorder::CallsOf(const std::string& function) const {
  std::vector<std::string> calls;
  for (const std::string& call : Calls) {
    if (call == function || call.rfind(function + "|", 0) == 0) calls.push_back(call);
  }
  return calls;
}

bool RecordWinHttpCall(const char* function, const std::function<std::string()>& detail) {
  if (activeRecorder == nullptr) return false;
  const std::string arguments = detail ? detail() : std::string();
  activeRecorder->Calls.push_back(arguments.empty() ? std::string(function) : std::string(function) + "|" + arguments);
  if (activeRecorder->FailingFunction != function) return false;
  if (activeRecorder->PassingCallsBeforeFailure > 0) {
    --activeRecorder->PassingCallsBeforeFailure;
    return false;
  }
  return true;
}

}  // namespace standin
