// Each double logs its call, then fails as the system stack fails a call (its last error
// ERROR_WINHTTP_INTERNAL_ERROR) or hands the call on to the stand-in's function, which it
// found through the table before it took the table's place.
#include "winhttp_call_recorder.h"

#include <array>
#include <cstdint>

#include "engine/utf_conversion.h"
#include "winapi/winhttp/winhttp_last_error.h"

namespace velthorn::testing {

namespace {

WinHttpCallRecorder* recorder = nullptr;
std::array<FARPROC, kBindingCount> standIn{};

template <typename Function>
Function StandIn(int entry) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(standIn[static_cast<std::size_t>(entry)]));
}

// A call made to fail: the result the system gives with its last error.
template <typename Result>
Result MadeToFail() {
  standin::winhttp::SetLastError(ERROR_WINHTTP_INTERNAL_ERROR);
  return Result{};
}

std::string Arg(LPCWSTR text) {
  return text == nullptr ? "null" : engine::Utf8FromUnits(reinterpret_cast<const char16_t*>(text));
}
std::string Arg(HINTERNET handle) { return handle == nullptr ? "0" : "h"; }
std::string Arg(std::uint64_t number) { return std::to_string(number); }
std::string Arg(int number) { return std::to_string(number); }
std::string Arg(const char* word) { return word; }
template <typename... Values>
std::string Args(const Values&... values) {
  std::string joined;
  ((joined += (joined.empty() ? "" : "|") + Arg(values)), ...);
  return joined;
}

bool Record(const char* function, const std::string& arguments) {
  return recorder != nullptr && recorder->Record(function, arguments);
}

BOOL WINAPI CheckPlatform() {
  if (Record("WinHttpCheckPlatform", "")) return MadeToFail<BOOL>();
  return StandIn<PFN_WinHttpCheckPlatform>(kWinHttpCheckPlatform)();
}

BOOL WINAPI CrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components) {
  const std::string text = url == nullptr ? "null"
                                          : engine::Utf8FromUnits(std::u16string_view(
                                                reinterpret_cast<const char16_t*>(url), urlLength));
  // The system's parser leaves no last error of its own.
  if (Record("WinHttpCrackUrl", Args(text.c_str(), std::uint64_t{urlLength}, std::uint64_t{flags}))) return FALSE;
  return StandIn<PFN_WinHttpCrackUrl>(kWinHttpCrackUrl)(url, urlLength, flags, components);
}

HINTERNET WINAPI Open(LPCWSTR agent, DWORD accessType, LPCWSTR proxyName, LPCWSTR proxyBypass, DWORD flags) {
  if (Record("WinHttpOpen", Args(agent, std::uint64_t{accessType}, proxyName, proxyBypass, std::uint64_t{flags}))) {
    return MadeToFail<HINTERNET>();
  }
  return StandIn<PFN_WinHttpOpen>(kWinHttpOpen)(agent, accessType, proxyName, proxyBypass, flags);
}

HINTERNET WINAPI Connect(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port, DWORD reserved) {
  if (Record("WinHttpConnect", Args(session, serverName, std::uint64_t{port}, std::uint64_t{reserved}))) {
    return MadeToFail<HINTERNET>();
  }
  return StandIn<PFN_WinHttpConnect>(kWinHttpConnect)(session, serverName, port, reserved);
}

HINTERNET WINAPI OpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                             LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags) {
  if (Record("WinHttpOpenRequest", Args(connection, verb, objectName, version, referrer,
                                        acceptTypes != nullptr ? "types" : "null", std::uint64_t{flags}))) {
    return MadeToFail<HINTERNET>();
  }
  return StandIn<PFN_WinHttpOpenRequest>(kWinHttpOpenRequest)(connection, verb, objectName, version, referrer,
                                                              acceptTypes, flags);
}

BOOL WINAPI SetTimeouts(HINTERNET handle, int resolveTimeout, int connectTimeout, int sendTimeout, int receiveTimeout) {
  if (Record("WinHttpSetTimeouts", Args(handle, resolveTimeout, connectTimeout, sendTimeout, receiveTimeout))) {
    return MadeToFail<BOOL>();
  }
  return StandIn<PFN_WinHttpSetTimeouts>(kWinHttpSetTimeouts)(handle, resolveTimeout, connectTimeout, sendTimeout,
                                                              receiveTimeout);
}

BOOL WINAPI SetCredentials(HINTERNET request, DWORD authTargets, DWORD authScheme, LPCWSTR userName,
                           LPCWSTR password, LPVOID authParams) {
  if (Record("WinHttpSetCredentials", Args(request, std::uint64_t{authTargets}, std::uint64_t{authScheme}, userName,
                                           password, authParams != nullptr ? "params" : "null"))) {
    return MadeToFail<BOOL>();
  }
  return StandIn<PFN_WinHttpSetCredentials>(kWinHttpSetCredentials)(request, authTargets, authScheme, userName,
                                                                    password, authParams);
}

BOOL WINAPI CloseHandle(HINTERNET handle) {
  if (Record("WinHttpCloseHandle", Args(handle))) return MadeToFail<BOOL>();
  return StandIn<PFN_WinHttpCloseHandle>(kWinHttpCloseHandle)(handle);
}

BOOL WINAPI SetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
  const std::uint64_t value = buffer != nullptr && bufferLength == 4 ? *static_cast<const DWORD*>(buffer) : 0;
  if (Record("WinHttpSetOption", Args(handle, std::uint64_t{option}, value, std::uint64_t{bufferLength}))) {
    return MadeToFail<BOOL>();
  }
  return StandIn<PFN_WinHttpSetOption>(kWinHttpSetOption)(handle, option, buffer, bufferLength);
}

BOOL WINAPI AddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers) {
  const std::string block = headers == nullptr ? "" : Arg(headers);
  if (Record("WinHttpAddRequestHeaders",
             Args(request, block.c_str(), std::uint64_t{headersLength}, std::uint64_t{modifiers}))) {
    return MadeToFail<BOOL>();
  }
  return StandIn<PFN_WinHttpAddRequestHeaders>(kWinHttpAddRequestHeaders)(request, headers, headersLength,
                                                                          modifiers);
}

BOOL WINAPI SendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                        DWORD optionalLength, DWORD totalLength, DWORD_PTR context) {
  const std::string body =
      optional == nullptr ? "null" : std::string(static_cast<const char*>(optional), optionalLength);
  if (Record("WinHttpSendRequest", Args(request, headers, std::uint64_t{headersLength}, body.c_str(),
                                        std::uint64_t{optionalLength}, std::uint64_t{totalLength},
                                        std::uint64_t{context}))) {
    return MadeToFail<BOOL>();
  }
  return StandIn<PFN_WinHttpSendRequest>(kWinHttpSendRequest)(request, headers, headersLength, optional,
                                                              optionalLength, totalLength, context);
}

BOOL WINAPI ReceiveResponse(HINTERNET request, LPVOID reserved) {
  if (Record("WinHttpReceiveResponse", Args(request, reserved != nullptr ? "ptr" : "null"))) {
    return MadeToFail<BOOL>();
  }
  return StandIn<PFN_WinHttpReceiveResponse>(kWinHttpReceiveResponse)(request, reserved);
}

BOOL WINAPI QueryDataAvailable(HINTERNET request, LPDWORD bytesAvailable) {
  if (Record("WinHttpQueryDataAvailable", Args(request))) return MadeToFail<BOOL>();
  return StandIn<PFN_WinHttpQueryDataAvailable>(kWinHttpQueryDataAvailable)(request, bytesAvailable);
}

BOOL WINAPI ReadData(HINTERNET request, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  if (Record("WinHttpReadData", Args(request, std::uint64_t{bytesToRead}))) return MadeToFail<BOOL>();
  return StandIn<PFN_WinHttpReadData>(kWinHttpReadData)(request, buffer, bytesToRead, bytesRead);
}

BOOL WINAPI QueryHeaders(HINTERNET request, DWORD infoLevel, LPCWSTR name, LPVOID buffer, LPDWORD bufferLength,
                         LPDWORD index) {
  if (Record("WinHttpQueryHeaders",
             Args(request, std::uint64_t{infoLevel}, name, buffer != nullptr ? "buffer" : "null",
                  bufferLength != nullptr ? Arg(std::uint64_t{*bufferLength}).c_str() : "null") +
                 "|" + (index != nullptr ? Arg(std::uint64_t{*index}) : "null"))) {
    return MadeToFail<BOOL>();
  }
  return StandIn<PFN_WinHttpQueryHeaders>(kWinHttpQueryHeaders)(request, infoLevel, name, buffer, bufferLength,
                                                                index);
}

FARPROC AsEntry(auto function) { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function)); }

}  // namespace

WinHttpCallRecorder::WinHttpCallRecorder() {
  const std::array<FARPROC, 15> doubles = {
      AsEntry(&CheckPlatform), AsEntry(&CrackUrl),    AsEntry(&Open),        AsEntry(&Connect),
      AsEntry(&OpenRequest),   AsEntry(&SetTimeouts), AsEntry(&SetCredentials), AsEntry(&CloseHandle),
      AsEntry(&SetOption),     AsEntry(&AddRequestHeaders), AsEntry(&SendRequest), AsEntry(&ReceiveResponse),
      AsEntry(&QueryDataAvailable), AsEntry(&ReadData), AsEntry(&QueryHeaders)};
  for (int entry = kWinHttpCheckPlatform; entry <= kWinHttpQueryHeaders; ++entry) {
    standIn[static_cast<std::size_t>(entry)] = BindEntry(WinHttpBindings[static_cast<std::size_t>(entry)]);
    doubles_.push_back(std::make_unique<ScopedBinding>(entry, doubles[static_cast<std::size_t>(entry)]));
  }
  recorder = this;
}

WinHttpCallRecorder::~WinHttpCallRecorder() {
  doubles_.clear();
  recorder = nullptr;
}

std::vector<std::string> WinHttpCallRecorder::CallsOf(const std::string& function) const {
  std::vector<std::string> calls;
  for (const std::string& call : Calls) {
    if (call == function || call.rfind(function + "|", 0) == 0) calls.push_back(call);
  }
  return calls;
}

bool WinHttpCallRecorder::Record(const char* function, const std::string& arguments) {
  if (std::this_thread::get_id() != thread_) return false;
  Calls.push_back(arguments.empty() ? std::string(function) : std::string(function) + "|" + arguments);
  if (FailingFunction != function) return false;
  if (PassingCallsBeforeFailure > 0) {
    --PassingCallsBeforeFailure;
    return false;
  }
  return true;
}

}  // namespace velthorn::testing
