// The start-up GET: the download runs on a thread of its own, and this wait for it ends at
// the download's deadline whatever the system's stack does (Wine 8 lets a server that drips
// its header lines hold a call past every time-out, and goes on with a call whose request
// was closed).
#include "runtime/win32/wininet_http_get.h"

#include <memory>

#include "runtime/detached_thread.h"
#include "runtime/win32/win32_text.h"
#include "runtime/win32/wininet_download.h"

namespace velthorn {

HttpGetResult WinInetHttpGet(const Text& address, const RequestDeadline& deadline) {
  return WinInetHttpGet(address, HttpGetLimits{}, deadline);
}

HttpGetResult WinInetHttpGet(const Text& address, const HttpGetLimits& limits, const RequestDeadline& deadline) {
  if (address.empty()) return {{}, "no address"};
  DownloadAddress parts;
  if (!CrackDownloadAddress(WideFromText(address), parts)) return {{}, "address not understood"};
  const auto download = std::make_shared<WinInetDownload>(address, limits, DeadlineWithin(limits.Total, deadline));
  // Without a thread of its own the download runs here, bounded by the stack's time-outs alone.
  if (!StartDetachedThread([download] { download->Run(); })) download->Run();
  WinInetDownload::Outcome outcome = download->WaitForOutcome();
  return {std::move(outcome.Body), std::move(outcome.Cause), std::move(outcome.Status)};
}

}  // namespace velthorn
