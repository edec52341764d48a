// The few Windows types and constants that the portable code names, declared for POSIX.
// On Windows the system headers provide them instead.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <winhttp.h>
#else
#include <cstdint>

using BOOL = int;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using HRESULT = std::int32_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using LPBOOL = BOOL*;
using DWORD_PTR = std::uintptr_t;
using INTERNET_PORT = std::uint16_t;
using INTERNET_SCHEME = int;
using HINTERNET = void*;
using HMODULE = void*;
using FARPROC = void (*)();

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr HRESULT S_OK = 0;
// A success code as well: HRESULT failures are negative, so a test for success checks the sign
// instead of comparing with S_OK.
inline constexpr HRESULT S_FALSE = 1;
// The literal does not fit a signed 32-bit integer; the cast keeps its bits and makes it negative,
// here -2147467259, which is what marks a failure. The two codes below work the same way.
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
// The apartment models of CoInitializeEx.
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// The address parts that WinHttpCrackUrl fills in.
struct URL_COMPONENTS {
  DWORD dwStructSize;
  // Each text part is a pointer and a length that serve as input and output. A length of 0 skips
  // the part, a null pointer with another length asks for a pointer into the address, and a buffer
  // comes with its room in UTF-16 units, terminator included.
  LPWSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPWSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPWSTR lpszUserName;
  DWORD dwUserNameLength;
  LPWSTR lpszPassword;
  DWORD dwPasswordLength;
  // The path stops before the first ? or #, and is empty when the address has none.
  LPWSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  // Starts with its ? or # and runs to the end of the address, so path and extra info joined give
  // everything after the host and port.
  LPWSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
};

inline constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTP = 1;
inline constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTPS = 2;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

inline constexpr DWORD WINHTTP_ACCESS_TYPE_NO_PROXY = 1;
inline constexpr DWORD WINHTTP_ACCESS_TYPE_NAMED_PROXY = 3;
inline constexpr DWORD WINHTTP_FLAG_SECURE = 0x00800000;
inline constexpr DWORD WINHTTP_AUTH_TARGET_SERVER = 0;
inline constexpr DWORD WINHTTP_AUTH_TARGET_PROXY = 1;
inline constexpr DWORD WINHTTP_AUTH_SCHEME_BASIC = 1;
inline constexpr DWORD WINHTTP_OPTION_DISABLE_FEATURE = 63;
// A value for WINHTTP_OPTION_DISABLE_FEATURE, not an option of its own; it is a separate bit from
// the redirect one, so both can be set in one call.
inline constexpr DWORD WINHTTP_DISABLE_COOKIES = 1;
inline constexpr DWORD WINHTTP_DISABLE_REDIRECTS = 2;
inline constexpr DWORD WINHTTP_ADDREQ_FLAG_ADD = 0x20000000;
// Combined with WINHTTP_ADDREQ_FLAG_ADD, it replaces a header that exists and adds one that does
// not.
inline constexpr DWORD WINHTTP_ADDREQ_FLAG_REPLACE = 0x80000000;
inline constexpr DWORD WINHTTP_QUERY_RAW_HEADERS_CRLF = 22;
inline constexpr DWORD WINHTTP_OPTION_RECEIVE_TIMEOUT = 6;
inline constexpr DWORD WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT = 7;
inline constexpr DWORD WINHTTP_OPTION_DECOMPRESSION = 118;
// The two decompression flags are bits of the value given for WINHTTP_OPTION_DECOMPRESSION and may
// be combined.
inline constexpr DWORD WINHTTP_DECOMPRESSION_FLAG_GZIP = 0x1;
inline constexpr DWORD WINHTTP_DECOMPRESSION_FLAG_DEFLATE = 0x2;

// Error codes as GetLastError reports them after a failed call.
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
// Tells the caller that the call can be repeated with a larger buffer, unlike an invalid
// parameter.
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_WINHTTP_TIMEOUT = 12002;
inline constexpr DWORD ERROR_WINHTTP_INTERNAL_ERROR = 12004;
inline constexpr DWORD ERROR_WINHTTP_INVALID_URL = 12005;
inline constexpr DWORD ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_WINHTTP_INVALID_OPTION = 12009;
inline constexpr DWORD ERROR_WINHTTP_OPERATION_CANCELLED = 12017;
inline constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_STATE = 12019;
inline constexpr DWORD ERROR_WINHTTP_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_WINHTTP_CONNECTION_ERROR = 12030;
inline constexpr DWORD ERROR_WINHTTP_SECURE_CERT_DATE_INVALID = 12037;
inline constexpr DWORD ERROR_WINHTTP_SECURE_CERT_CN_INVALID = 12038;
inline constexpr DWORD ERROR_WINHTTP_SECURE_INVALID_CA = 12045;
inline constexpr DWORD ERROR_WINHTTP_SECURE_CERT_REV_FAILED = 12057;
inline constexpr DWORD ERROR_WINHTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr DWORD ERROR_WINHTTP_REDIRECT_FAILED = 12156;
inline constexpr DWORD ERROR_WINHTTP_SECURE_CHANNEL_ERROR = 12157;
inline constexpr DWORD ERROR_WINHTTP_SECURE_INVALID_CERT = 12169;
inline constexpr DWORD ERROR_WINHTTP_SECURE_CERT_REVOKED = 12170;
inline constexpr DWORD ERROR_WINHTTP_SECURE_FAILURE = 12175;
inline constexpr DWORD ERROR_WINHTTP_HEADER_SIZE_OVERFLOW = 12182;

// Selects whatever ANSI code page the machine uses, so results differ between machines; text with
// a fixed encoding needs its number, such as 936.
inline constexpr UINT CP_ACP = 0;
inline constexpr DWORD WC_COMPOSITECHECK = 0x200;
#endif
