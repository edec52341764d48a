// Signatures of the twenty system functions that the bindings table binds by name.
// Stand-ins register their addresses under these exact types, so a mismatch fails to compile.
#pragma once

#include "winapi/win_types.h"

#ifndef _WIN32
#define WINAPI
#endif

using PFN_WinHttpCheckPlatform = BOOL(WINAPI*)();
using PFN_WinHttpCrackUrl = BOOL(WINAPI*)(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components);
using PFN_WinHttpOpen = HINTERNET(WINAPI*)(LPCWSTR agent, DWORD accessType, LPCWSTR proxyName, LPCWSTR proxyBypass,
                                           DWORD flags);
using PFN_WinHttpConnect = HINTERNET(WINAPI*)(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port,
                                              DWORD reserved);
using PFN_WinHttpOpenRequest = HINTERNET(WINAPI*)(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName,
                                                  LPCWSTR version, LPCWSTR referrer, LPCWSTR* acceptTypes,
                                                  DWORD flags);
using PFN_WinHttpSetTimeouts = BOOL(WINAPI*)(HINTERNET handle, int resolveTimeout, int connectTimeout,
                                             int sendTimeout, int receiveTimeout);
using PFN_WinHttpSetCredentials = BOOL(WINAPI*)(HINTERNET request, DWORD authTargets, DWORD authScheme,
                                                LPCWSTR userName, LPCWSTR password, LPVOID authParams);
using PFN_WinHttpCloseHandle = BOOL(WINAPI*)(HINTERNET handle);
using PFN_WinHttpSetOption = BOOL(WINAPI*)(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
using PFN_WinHttpAddRequestHeaders = BOOL(WINAPI*)(HINTERNET request, LPCWSTR headers, DWORD headersLength,
                                                   DWORD modifiers);
using PFN_WinHttpSendRequest = BOOL(WINAPI*)(HINTERNET request, LPCWSTR headers, DWORD headersLength,
                                             LPVOID optional, DWORD optionalLength, DWORD totalLength,
                                             DWORD_PTR context);
using PFN_WinHttpReceiveResponse = BOOL(WINAPI*)(HINTERNET request, LPVOID reserved);
using PFN_WinHttpQueryDataAvailable = BOOL(WINAPI*)(HINTERNET request, LPDWORD bytesAvailable);
using PFN_WinHttpReadData = BOOL(WINAPI*)(HINTERNET request, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead);
using PFN_WinHttpQueryHeaders = BOOL(WINAPI*)(HINTERNET request, DWORD infoLevel, LPCWSTR name, LPVOID buffer,
                                              LPDWORD bufferLength, LPDWORD index);
using PFN_CoInitialize = HRESULT(WINAPI*)(LPVOID reserved);
using PFN_CoUninitialize = void(WINAPI*)();
using PFN_MultiByteToWideChar = int(WINAPI*)(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength,
                                             LPWSTR wide, int wideCapacity);
using PFN_WideCharToMultiByte = int(WINAPI*)(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                                             LPSTR multiByte, int multiByteSize, LPCSTR defaultChar,
                                             LPBOOL usedDefaultChar);
