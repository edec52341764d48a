// Binds each entry of WinHttpBindings on first use through the platform's library loader.
#include "seams/system_bindings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifdef _WIN32
#include <windows.h>

#include "winapi/system/binding_failure_box.h"
#else
#include "winapi/loader/loader.h"
#endif

namespace velthorn {

const std::array<BindingEntry, kBindingCount> WinHttpBindings = {{
    {"Winhttp.dll", "WinHttpCheckPlatform"},
    {"Winhttp.dll", "WinHttpCrackUrl"},
    {"Winhttp.dll", "WinHttpOpen"},
    {"Winhttp.dll", "WinHttpConnect"},
    {"Winhttp.dll", "WinHttpOpenRequest"},
    {"Winhttp.dll", "WinHttpSetTimeouts"},
    {"Winhttp.dll", "WinHttpSetCredentials"},
    {"Winhttp.dll", "WinHttpCloseHandle"},
    {"Winhttp.dll", "WinHttpSetOption"},
    {"Winhttp.dll", "WinHttpAddRequestHeaders"},
    {"Winhttp.dll", "WinHttpSendRequest"},
    {"Winhttp.dll", "WinHttpReceiveResponse"},
    {"Winhttp.dll", "WinHttpQueryDataAvailable"},
    {"Winhttp.dll", "WinHttpReadData"},
    {"Winhttp.dll", "WinHttpQueryHeaders"},
    {"ole32.dll", "CoInitialize"},
    {"ole32.dll", "CoUninitialize"},
    {"", "MultiByteToWideChar"},
    {"kernel32.dll", "WideCharToMultiByte"},
    {"kernel32.dll", "WideCharToMultiByte"},
}};

namespace {

// Where an entry without a library name is looked for, in this order.
constexpr const char* kStandardLibraries[] = {"Kernel32.dll", "Gdi32.dll",  "User32.dll",
                                              "Advapi32.dll", "Mpr.dll",    "Shell32.dll"};

// Bound addresses, one slot per entry. Requests run on several threads at once (the command
// line's watch): an entry is bound under a lock, once, and read without one afterwards.
std::atomic<FARPROC> boundAddresses[kBindingCount] = {};
std::mutex bindingMutex;

[[noreturn]] void FailBinding(const BindingEntry& entry) {
  if (entry.LibraryFile[0] != '\0') {
    std::fprintf(stderr, "致命错误：无法绑定 %s 中的函数 %s，程序结束。\n", entry.LibraryFile, entry.FunctionName);
  } else {
    std::fprintf(stderr, "致命错误：无法绑定函数 %s，程序结束。\n", entry.FunctionName);
  }
#ifdef _WIN32
  std::fflush(stderr);
  ShowBindingFailureBox(entry.LibraryFile, entry.FunctionName);
#else
  // What the stand-in loader knows beyond the names: a library the module needs is missing.
  if (!standin::LastLoadFailure().empty()) std::fprintf(stderr, "%s\n", standin::LastLoadFailure().c_str());
  std::fflush(stderr);
#endif
  std::_Exit(EXIT_FAILURE);
}

FARPROC LookUp(const char* library, const char* function) {
  HMODULE module = LoadLibraryA(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<FARPROC>(GetProcAddress(module, function));
}

FARPROC Bind(const BindingEntry& entry) {
  if (entry.LibraryFile[0] != '\0') return LookUp(entry.LibraryFile, entry.FunctionName);
  for (const char* library : kStandardLibraries) {
    if (FARPROC address = LookUp(library, entry.FunctionName)) return address;
  }
  return nullptr;
}

}  // namespace

FARPROC BindEntry(const BindingEntry& entry) {
  FARPROC address = Bind(entry);
  if (address == nullptr) FailBinding(entry);
  return address;
}

namespace {

template <typename Function>
Function Entry(int entry) {
  // Through void(*)(): the one function type that every other one converts to quietly
  // (the system's FARPROC returns INT_PTR).
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(BoundFunction(entry)));
}

}  // namespace

namespace {

std::atomic<FARPROC>& Slot(int entry) {
  if (entry < 0 || entry >= kBindingCount) std::abort();
  return boundAddresses[entry];
}

}  // namespace

ScopedBinding::ScopedBinding(int entry, FARPROC function) : entry_(entry) {
  const std::lock_guard<std::mutex> lock(bindingMutex);
  previous_ = Slot(entry).exchange(function, std::memory_order_acq_rel);
}

ScopedBinding::~ScopedBinding() {
  const std::lock_guard<std::mutex> lock(bindingMutex);
  Slot(entry_).store(previous_, std::memory_order_release);
}

FARPROC BoundFunction(int entry) {
  std::atomic<FARPROC>& slot = Slot(entry);
  if (FARPROC address = slot.load(std::memory_order_acquire)) return address;
  const std::lock_guard<std::mutex> lock(bindingMutex);
  if (slot.load(std::memory_order_relaxed) == nullptr) slot.store(BindEntry(WinHttpBindings[entry]), std::memory_order_release);
  return slot.load(std::memory_order_relaxed);
}

namespace bound {

BOOL WinHttpCheckPlatform() { return Entry<PFN_WinHttpCheckPlatform>(kWinHttpCheckPlatform)(); }

BOOL WinHttpCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components) {
  return Entry<PFN_WinHttpCrackUrl>(kWinHttpCrackUrl)(url, urlLength, flags, components);
}

HINTERNET WinHttpOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxyName, LPCWSTR proxyBypass, DWORD flags) {
  return Entry<PFN_WinHttpOpen>(kWinHttpOpen)(agent, accessType, proxyName, proxyBypass, flags);
}

HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port, DWORD reserved) {
  return Entry<PFN_WinHttpConnect>(kWinHttpConnect)(session, serverName, port, reserved);
}

HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                             LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags) {
  return Entry<PFN_WinHttpOpenRequest>(kWinHttpOpenRequest)(connection, verb, objectName, version, referrer,
                                                            acceptTypes, flags);
}

BOOL WinHttpSetTimeouts(HINTERNET handle, int resolveTimeout, int connectTimeout, int sendTimeout,
                        int receiveTimeout) {
  return Entry<PFN_WinHttpSetTimeouts>(kWinHttpSetTimeouts)(handle, resolveTimeout, connectTimeout, sendTimeout,
                                                            receiveTimeout);
}

BOOL WinHttpSetCredentials(HINTERNET request, DWORD authTargets, DWORD authScheme, LPCWSTR userName,
                           LPCWSTR password, LPVOID authParams) {
  return Entry<PFN_WinHttpSetCredentials>(kWinHttpSetCredentials)(request, authTargets, authScheme, userName,
                                                                  password, authParams);
}

BOOL WinHttpCloseHandle(HINTERNET handle) { return Entry<PFN_WinHttpCloseHandle>(kWinHttpCloseHandle)(handle); }

BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
  return Entry<PFN_WinHttpSetOption>(kWinHttpSetOption)(handle, option, buffer, bufferLength);
}

BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers) {
  return Entry<PFN_WinHttpAddRequestHeaders>(kWinHttpAddRequestHeaders)(request, headers, headersLength,
                                                                        modifiers);
}

BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                        DWORD optionalLength, DWORD totalLength, DWORD_PTR context) {
  return Entry<PFN_WinHttpSendRequest>(kWinHttpSendRequest)(request, headers, headersLength, optional,
                                                            optionalLength, totalLength, context);
}

BOOL WinHttpReceiveResponse(HINTERNET request, LPVOID reserved) {
  return Entry<PFN_WinHttpReceiveResponse>(kWinHttpReceiveResponse)(request, reserved);
}

BOOL WinHttpQueryDataAvailable(HINTERNET request, LPDWORD bytesAvailable) {
  return Entry<PFN_WinHttpQueryDataAvailable>(kWinHttpQueryDataAvailable)(request, bytesAvailable);
}

BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  return Entry<PFN_WinHttpReadData>(kWinHttpReadData)(request, buffer, bytesToRead, bytesRead);
}

BOOL WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, LPCWSTR name, LPVOID buffer, LPDWORD bufferLength,
                         LPDWORD index) {
  return Entry<PFN_WinHttpQueryHeaders>(kWinHttpQueryHeaders)(request, infoLevel, name, buffer, bufferLength,
                                                              index);
}

HRESULT CoInitialize(LPVOID reserved) { return Entry<PFN_CoInitialize>(kCoInitialize)(reserved); }

void CoUninitialize() { Entry<PFN_CoUninitialize>(kCoUninitialize)(); }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide,
                        int wideCapacity) {
  return Entry<PFN_MultiByteToWideChar>(kMultiByteToWideChar)(codePage, flags, multiByte, multiByteLength, wide,
                                                              wideCapacity);
}

int WideCharToMultiByteMeasure(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                               int multiByteSize, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  return Entry<PFN_WideCharToMultiByte>(kWideCharToMultiByteMeasure)(codePage, flags, wide, wideLength, multiByte,
                                                                     multiByteSize, defaultChar, usedDefaultChar);
}

int WideCharToMultiByteConvert(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                               int multiByteSize, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  return Entry<PFN_WideCharToMultiByte>(kWideCharToMultiByteConvert)(codePage, flags, wide, wideLength, multiByte,
                                                                     multiByteSize, defaultChar, usedDefaultChar);
}

}  // namespace bound
}  // namespace velthorn
