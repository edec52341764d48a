// One start-up download over WinINet, shared by the thread that runs it and the caller that
// waits for it. The caller never waits past the download's deadline: there it takes what had
// arrived and leaves, and the download ends on its own thread, keeping nothing more (the
// deadline watch ends a call that still waits, where the stack allows it). WinINet follows no
// redirect itself: the tool's follower does, hop by hop, by the rules of every platform.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "http/request_failure_cause.h"
#include "http/request_limits.h"
#include "runtime/http_get_limits.h"
#include "seams/text_types.h"

namespace velthorn {

struct DownloadAddress {
  std::wstring Host;
  INTERNET_PORT Port = 0;
  std::wstring Object;  // path and query, "/" when the path is empty
  bool Secure = false;
};

// Splits an http or https address; false for any other.
bool CrackDownloadAddress(const std::wstring& url, DownloadAddress& parts);

class WinInetDownload {
 public:
  // `url`: the first hop's address, which CrackDownloadAddress takes.
  WinInetDownload(Text url, const HttpGetLimits& limits, RequestClock::time_point deadline);
  WinInetDownload(const WinInetDownload&) = delete;
  WinInetDownload& operator=(const WinInetDownload&) = delete;

  // The whole download on the calling thread, its handles opened and closed there.
  void Run();

  struct Outcome {
    ByteBuffer Body;
    std::string Cause;  // empty when the body came whole
    Text Status = {};   // the answer's status code and reason; empty when none came
  };
  // Waits until the download has ended or its deadline has passed; at the deadline what had
  // arrived is the body (the download's thread may still wait on the stack: Wine 8 lets a
  // server that drips its header lines hold a call, closed request or not).
  Outcome WaitForOutcome();

 private:
  struct CallResult {
    bool Succeeded = false;
    DWORD Error = 0;
    RequestClock::duration Took{};
  };
  struct OpenHop;
  template <typename Call>
  static CallResult CallOnRequest(OpenHop& hop, Call call);

  // The download itself: the cause of its end, empty when the body came whole.
  std::string Transfer();
  // One hop's connection and request, sent; null with `failure` when that fails.
  std::unique_ptr<OpenHop> SendHop(HINTERNET session, const DownloadAddress& address, std::string& failure);
  std::string ReadBody(OpenHop& hop);
  // False once the body has reached its limit (what fits is kept) or the caller has left.
  bool Append(const char* bytes, DWORD count);
  void EnterPhase(RequestPhase phase);
  std::string CauseOfFailedCall(const CallResult& call, RequestPhase phase, DWORD waitMs) const;
  std::string CauseOfFailedSetUp() const;
  DWORD WaitLeft(DWORD limitMs) const;

  const Text url_;
  const HttpGetLimits limits_;
  const RequestClock::time_point deadline_;
  std::wstring host_;  // the host of the hop in hand, for the causes (the download's thread only)

  std::mutex mutex_;
  std::condition_variable ended_;
  ByteBuffer body_;
  std::string cause_;
  Text status_;
  RequestPhase phase_ = RequestPhase::WaitingForHeaders;
  bool done_ = false;
  bool callerLeft_ = false;
};

}  // namespace velthorn
