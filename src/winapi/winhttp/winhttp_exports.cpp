// winhttp.dll stand-in export table: the fifteen functions under their system names, each
// registered through its system signature so that a mismatch fails to compile.
#include "winapi/loader/loader.h"
#include "winapi/win_functions.h"
#include "winapi/winhttp/winhttp_standin.h"

namespace {

// The compiler's check of a signature happens in the caller's static_cast; the reinterpret_cast
// here erases the type so that functions of different signatures fit one table. Whoever calls
// through the pointer must cast it back to the same signature.
template <typename Signature>
StandInExport Export(const char* name, Signature function) {
  return {name, reinterpret_cast<FARPROC>(function)};
}

}  // namespace

// The names are plain text that the compiler does not compare with the function beside them: a
// misspelt name, or one paired with another function of a fitting signature, still builds. A new
// entry point needs its line here as well as its definition. WinHttpOpenHandleCount and
// ConnectSessionToServerSocket are left out, as they are C++ helpers and not system functions.
StandInExports WinHttpStandInExports() {
  return {
      Export("WinHttpCheckPlatform", static_cast<PFN_WinHttpCheckPlatform>(&standin::WinHttpCheckPlatform)),
      Export("WinHttpCrackUrl", static_cast<PFN_WinHttpCrackUrl>(&standin::WinHttpCrackUrl)),
      Export("WinHttpOpen", static_cast<PFN_WinHttpOpen>(&standin::WinHttpOpen)),
      Export("WinHttpConnect", static_cast<PFN_WinHttpConnect>(&standin::WinHttpConnect)),
      Export("WinHttpOpenRequest", static_cast<PFN_WinHttpOpenRequest>(&standin::WinHttpOpenRequest)),
      Export("WinHttpSetTimeouts", static_cast<PFN_WinHttpSetTimeouts>(&standin::WinHttpSetTimeouts)),
      Export("WinHttpSetCredentials", static_cast<PFN_WinHttpSetCredentials>(&standin::WinHttpSetCredentials)),
      Export("WinHttpCloseHandle", static_cast<PFN_WinHttpCloseHandle>(&standin::WinHttpCloseHandle)),
      Export("WinHttpSetOption", static_cast<PFN_WinHttpSetOption>(&standin::WinHttpSetOption)),
      Export("WinHttpAddRequestHeaders",
             static_cast<PFN_WinHttpAddRequestHeaders>(&standin::WinHttpAddRequestHeaders)),
      Export("WinHttpSendRequest", static_cast<PFN_WinHttpSendRequest>(&standin::WinHttpSendRequest)),
      Export("WinHttpReceiveResponse", static_cast<PFN_WinHttpReceiveResponse>(&standin::WinHttpReceiveResponse)),
      Export("WinHttpQueryDataAvailable",
             static_cast<PFN_WinHttpQueryDataAvailable>(&standin::WinHttpQueryDataAvailable)),
      Export("WinHttpReadData", static_cast<PFN_WinHttpReadData>(&standin::WinHttpReadData)),
      Export("WinHttpQueryHeaders", static_cast<PFN_WinHttpQueryHeaders>(&standin::WinHttpQueryHeaders)),
  };
}
