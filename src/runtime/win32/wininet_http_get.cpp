// The start-up GET: the download runs on a thread of its own, and this wait for it ends at
// the download's deadline whatever the system's stack does (Wine 8 lets a server that drips
// its header lines hold a call past every time-out, and goes on with a call whose request
// was closed).
#include "runtime/win32/wininet_http_get.h"

#include <memory>

#include "runtime/detached_thread.h"
#include "runtime/win32/win32_text.h"
#include "runtime/win32/wininet_download.h"
#include "http/request_failure_cause.h"
#include "http/request_limits.h"

namespace velthorn {

ByteBuffer WinInetHttpGet(const Text& address, const HttpGetLimits& limits) {
  if (address.empty()) {
    SetLastRequestErrorCause("no address");
    return {};
  }
  AddressParts parts;
  if (!CrackAddress(WideFromText(address), parts)) {
    SetLastRequestErrorCause("address not understood");
    return {};
  }
  const auto download = std::make_shared<WinInetDownload>(std::move(parts), limits, DeadlineWithin(limits.Total));
  // Without a thread of its own the download runs here, bounded by the stack's time-outs alone.
  if (!StartDetachedThread([download] { download->Run(); })) download->Run();
  WinInetDownload::Outcome outcome = download->WaitForOutcome();
  SetLastRequestErrorCause(std::move(outcome.Cause));
  return std::move(outcome.Body);
}

}  // namespace velthorn
