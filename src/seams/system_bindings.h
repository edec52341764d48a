// WinHttpBindings: the program's table of the twenty system functions it reaches without
// build-time imports (WinHTTP, the COM apartment, the code page conversions), each bound by
// library file name and export name on its first call; the seam where tests put doubles in
// front of those functions.
#pragma once

#include <array>

#include "winapi/win_functions.h"

namespace velthorn {

struct BindingEntry {
  const char* LibraryFile;   // empty: search the system's standard libraries
  const char* FunctionName;
};

inline constexpr int kBindingCount = 20;

// Entry numbers; callers address the table only through these.
enum BindingEntryNumber : int {
  kWinHttpCheckPlatform = 0,
  kWinHttpCrackUrl = 1,
  kWinHttpOpen = 2,
  kWinHttpConnect = 3,
  kWinHttpOpenRequest = 4,
  kWinHttpSetTimeouts = 5,
  kWinHttpSetCredentials = 6,
  kWinHttpCloseHandle = 7,
  kWinHttpSetOption = 8,
  kWinHttpAddRequestHeaders = 9,
  kWinHttpSendRequest = 10,
  kWinHttpReceiveResponse = 11,
  kWinHttpQueryDataAvailable = 12,
  kWinHttpReadData = 13,
  kWinHttpQueryHeaders = 14,
  kCoInitialize = 15,
  kCoUninitialize = 16,
  kMultiByteToWideChar = 17,
  kWideCharToMultiByteMeasure = 18,
  kWideCharToMultiByteConvert = 19,
};

extern const std::array<BindingEntry, kBindingCount> WinHttpBindings;

// The entry's address, bound on first use and kept for every later call. A library that
// cannot be loaded or a function it does not export is fatal: the program reports the
// function (and library) and ends.
FARPROC BoundFunction(int entry);

// Looks an entry up by its names, without storing it; fatal like BoundFunction when the
// library or the function cannot be found.
FARPROC BindEntry(const BindingEntry& entry);

// Binds the entry to another function of the same type for the lifetime of this object, for
// every thread (a test's recording double in front of the system's function, which it finds
// through BindEntry); the entry's binding before it is in force again afterwards.
class ScopedBinding {
 public:
  ScopedBinding(int entry, FARPROC function);
  ~ScopedBinding();
  ScopedBinding(const ScopedBinding&) = delete;
  ScopedBinding& operator=(const ScopedBinding&) = delete;

 private:
  int entry_;
  FARPROC previous_;  // null: not bound yet, bound again on its next use
};

// Typed calls through the table, one per entry, with the system functions' argument lists.
namespace bound {
BOOL WinHttpCheckPlatform();
BOOL WinHttpCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components);
HINTERNET WinHttpOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxyName, LPCWSTR proxyBypass, DWORD flags);
HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port, DWORD reserved);
HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                             LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags);
BOOL WinHttpSetTimeouts(HINTERNET handle, int resolveTimeout, int connectTimeout, int sendTimeout,
                        int receiveTimeout);
BOOL WinHttpSetCredentials(HINTERNET request, DWORD authTargets, DWORD authScheme, LPCWSTR userName,
                           LPCWSTR password, LPVOID authParams);
BOOL WinHttpCloseHandle(HINTERNET handle);
BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers);
BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                        DWORD optionalLength, DWORD totalLength, DWORD_PTR context);
BOOL WinHttpReceiveResponse(HINTERNET request, LPVOID reserved);
BOOL WinHttpQueryDataAvailable(HINTERNET request, LPDWORD bytesAvailable);
BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead);
BOOL WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, LPCWSTR name, LPVOID buffer, LPDWORD bufferLength,
                         LPDWORD index);
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide,
                        int wideCapacity);
// Entry 18: the measuring call (no output buffer).
int WideCharToMultiByteMeasure(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                               int multiByteSize, LPCSTR defaultChar, LPBOOL usedDefaultChar);
// Entry 19: the converting call.
int WideCharToMultiByteConvert(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                               int multiByteSize, LPCSTR defaultChar, LPBOOL usedDefaultChar);
}  // namespace bound

}  // namespace velthorn
