// The WinHTTP entry points of the stand-in: argument checks and handle bookkeeping in the
// system stack's manner; the transfer itself is HttpTransfer's.
#include <memory>

#include "winapi/winhttp/header_names.h"
#include "winapi/winhttp/http_transfer.h"
#include "winapi/winhttp/session_cookies.h"
#include "winapi/winhttp/winhttp_handles.h"
#include "winapi/winhttp/winhttp_last_error.h"
#include "winapi/winhttp/winhttp_standin.h"
#include "winapi/winhttp/wire_text.h"

namespace standin {

namespace {

using namespace winhttp;

// Collects what the caller sets until WinHttpSendRequest copies it into the transfer's settings.
// Owner keeps the connection alive, and through it the session, even after their handles are
// closed.
struct Request : HandleObject {
  std::shared_ptr<Connection> Owner;
  std::string Verb;
  std::u16string ObjectName;
  bool Secure = false;
  Timeouts Limits;
  Credentials Server;
  Credentials Proxy;
  bool CookiesEnabled = true;
  DWORD Decompression = 0;
  int ReceiveResponseMs = 0;
  std::vector<std::string> HeaderLines;
  // Null until WinHttpSendRequest; the other functions take a set pointer to mean that the request
  // was sent. It is not reset afterwards, so a request object is sent once at most.
  std::unique_ptr<HttpTransfer> Transfer;
};

// Null and empty text look the same to callers, which therefore need a single empty() check for
// both.
std::u16string_view View(LPCWSTR text) { return text == nullptr ? std::u16string_view() : std::u16string_view(text); }

// Adds the block's lines; with the replace modifier a line takes the place of an earlier
// header of the same name. A line without a name fails the whole call, changing nothing.
bool AddHeaderLines(Request& request, std::u16string_view block, DWORD modifiers) {
  // The work is done on a copy that replaces the request's lines only at the end, so a bad line
  // halfway through the block leaves the request as it was.
  std::vector<std::string> lines = request.HeaderLines;
  const std::string bytes = WireBytes(block);
  std::size_t start = 0;
  while (start < bytes.size()) {
    // Lines end at "\n", with a "\r" before it dropped, and the last one may lack its ending: "A:
    // 1\r\nB: 2" gives "A: 1" and "B: 2". Empty lines are skipped.
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || HeaderNameOf(line).empty()) return false;
    // Replacing also removes lines added earlier from this same block: "X: 1\r\nX: 2" leaves only
    // "X: 2". The name may view into the line's own text, so the erasing has to be finished before
    // the line is moved into the list.
    if (modifiers & WINHTTP_ADDREQ_FLAG_REPLACE) {
      const std::string_view name = HeaderNameOf(line);
      std::erase_if(lines, [&](const std::string& old) { return SameHeaderName(HeaderNameOf(old), name); });
    }
    lines.push_back(std::move(line));
  }
  request.HeaderLines = std::move(lines);
  return true;
}

// 0 and -1 both mean no limit; anything below -1 is refused.
bool ValidTimeout(int value) { return value >= -1; }

// A failed call leaves its reason for GetLastError, as the system's functions do.
BOOL Fail(DWORD code) {
  winhttp::SetLastError(code);
  return FALSE;
}

// Copies the transfer's own failure, code and detail, into the calling thread's last error, and
// returns FALSE so that callers can return it directly.
BOOL TransferFailed(const HttpTransfer& transfer) {
  const SystemError failure = transfer.Failure();
  winhttp::SetLastError(failure.Code, failure.Detail);
  return FALSE;
}

}  // namespace

BOOL WinHttpCheckPlatform() { return TRUE; }

// Checks the flags and the access type before making anything, so a refused call registers no
// handle.
HINTERNET WinHttpOpen(LPCWSTR /*agent*/, DWORD accessType, LPCWSTR proxyName, LPCWSTR /*proxyBypass*/, DWORD flags) {
  if (flags != 0) return nullptr;  // only synchronous sessions are offered
  if (accessType != WINHTTP_ACCESS_TYPE_NO_PROXY && accessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return nullptr;
  auto session = std::make_shared<Session>();
  session->AccessType = accessType;
  // One store per session: each transfer sent under it gets this same pointer, which is how
  // cookies pass from one request to the next.
  session->Cookies = std::make_shared<SessionCookies>();
  if (accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    // A named proxy needs a name; null and empty are both refused. Without a named proxy the
    // argument is not looked at.
    if (View(proxyName).empty()) return nullptr;
    session->ProxyList = View(proxyName);
  }
  return RegisterHandle(std::move(session));
}

// The connection only records where to go; no network work is done until a request is sent. It
// takes over the reference to the session, so the session outlives its own handle while the
// connection exists.
HINTERNET WinHttpConnect(HINTERNET sessionHandle, LPCWSTR serverName, INTERNET_PORT port, DWORD /*reserved*/) {
  auto session = FindHandle<Session>(sessionHandle);
  if (!session || View(serverName).empty()) return nullptr;
  auto connection = std::make_shared<Connection>();
  connection->Owner = std::move(session);
  connection->Host = View(serverName);
  connection->Port = port == 0 ? INTERNET_DEFAULT_HTTP_PORT : port;
  return RegisterHandle(std::move(connection));
}

HINTERNET WinHttpOpenRequest(HINTERNET connectionHandle, LPCWSTR verb, LPCWSTR objectName, LPCWSTR /*version*/,
                             LPCWSTR /*referrer*/, LPCWSTR* /*acceptTypes*/, DWORD flags) {
  auto connection = FindHandle<Connection>(connectionHandle);
  if (!connection) return nullptr;
  auto request = std::make_shared<Request>();
  // A null or empty verb means GET, and a null or empty object name means "/".
  request->Verb = View(verb).empty() ? "GET" : WireBytes(View(verb));
  request->ObjectName = View(objectName).empty() ? u"/" : std::u16string(View(objectName));
  request->Secure = (flags & WINHTTP_FLAG_SECURE) != 0;
  // The timeouts are copied, so a later change on the session reaches only requests opened after
  // it. This line has to come before the move below, which leaves the local connection pointer
  // empty.
  request->Limits = connection->Owner->DefaultTimeouts;
  request->Owner = std::move(connection);
  return RegisterHandle(std::move(request));
}

BOOL WinHttpSetTimeouts(HINTERNET handle, int resolveTimeout, int connectTimeout, int sendTimeout,
                        int receiveTimeout) {
  // All four values are checked before any is stored, so a refused call changes nothing.
  if (!ValidTimeout(resolveTimeout) || !ValidTimeout(connectTimeout) || !ValidTimeout(sendTimeout) ||
      !ValidTimeout(receiveTimeout)) {
    return FALSE;
  }
  const Timeouts limits{resolveTimeout, connectTimeout, sendTimeout, receiveTimeout};
  // The handle may be a request or a session, tried in that order; a connection handle matches
  // neither and the call returns FALSE.
  if (auto request = FindHandle<Request>(handle)) {
    request->Limits = limits;
    // Of the four limits only the receive timeout is passed on to a transfer that already exists.
    if (request->Transfer) request->Transfer->SetReceiveTimeout(receiveTimeout);  // for the reads to come
    return TRUE;
  }
  if (auto session = FindHandle<Session>(handle)) {
    session->DefaultTimeouts = limits;
    return TRUE;
  }
  return FALSE;
}

BOOL WinHttpSetCredentials(HINTERNET requestHandle, DWORD authTargets, DWORD authScheme, LPCWSTR userName,
                           LPCWSTR password, LPVOID /*authParams*/) {
  auto request = FindHandle<Request>(requestHandle);
  if (!request || authScheme != WINHTTP_AUTH_SCHEME_BASIC || userName == nullptr || password == nullptr) return FALSE;
  Credentials credentials{true, WireBytes(View(userName)), WireBytes(View(password))};
  // The target is compared as a whole value, not as a bit mask: server and proxy credentials take
  // one call each, and both flags together are refused.
  if (authTargets == WINHTTP_AUTH_TARGET_SERVER) {
    request->Server = std::move(credentials);
  } else if (authTargets == WINHTTP_AUTH_TARGET_PROXY) {
    request->Proxy = std::move(credentials);
  } else {
    return FALSE;
  }
  return TRUE;
}

BOOL WinHttpCloseHandle(HINTERNET handle) {
  if (handle == nullptr) return FALSE;
  return winhttp::CloseHandle(handle) ? TRUE : FALSE;
}

// Sets options on requests only; a session or connection handle counts as invalid here. Each
// option has its own rule for when it may still change: the receive timeout at any time, the
// response timeout until the response is there, decompression and features until the request is
// sent.
BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
  auto request = FindHandle<Request>(handle);
  if (!request) return Fail(ERROR_INVALID_HANDLE);
  // Each option handled below is a single DWORD, so one size check serves them all.
  if (buffer == nullptr || bufferLength != sizeof(DWORD)) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD value = *static_cast<const DWORD*>(buffer);
  if (option == WINHTTP_OPTION_RECEIVE_TIMEOUT) {
    // The value is unsigned but stored as int. Capping it keeps 0xFFFFFFFF from turning into -1,
    // which would mean no limit; it becomes 2147483647 ms, about 24.8 days.
    request->Limits.ReceiveMs = static_cast<int>(std::min<DWORD>(value, 0x7FFFFFFF));
    if (request->Transfer) request->Transfer->SetReceiveTimeout(request->Limits.ReceiveMs);
    return TRUE;
  }
  if (option == WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT) {
    // Once the response has arrived, there is no wait left for this limit to apply to.
    if (request->Transfer && request->Transfer->HasResponse()) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    request->ReceiveResponseMs = static_cast<int>(std::min<DWORD>(value, 0x7FFFFFFF));
    if (request->Transfer) request->Transfer->SetReceiveResponseTimeout(request->ReceiveResponseMs);
    return TRUE;
  }
  if (option == WINHTTP_OPTION_DECOMPRESSION) {
    const DWORD known = WINHTTP_DECOMPRESSION_FLAG_GZIP | WINHTTP_DECOMPRESSION_FLAG_DEFLATE;
    // One unknown bit refuses the whole value, so a caller is not left believing that an
    // unsupported format is on.
    if ((value & ~known) != 0) return Fail(ERROR_INVALID_PARAMETER);
    if (request->Transfer) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    request->Decompression = value;
    return TRUE;
  }
  // The options above have returned by now, so what follows deals with disabled features alone.
  if (option != WINHTTP_OPTION_DISABLE_FEATURE) return Fail(ERROR_WINHTTP_INVALID_OPTION);
  if (request->Transfer) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);  // features are fixed once sent
  const DWORD features = value;
  if ((features & ~(WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS)) != 0) return Fail(ERROR_INVALID_PARAMETER);
  // Cookies can be switched off but not on again: a later call without this bit leaves them off.
  if (features & WINHTTP_DISABLE_COOKIES) request->CookiesEnabled = false;
  // WINHTTP_DISABLE_REDIRECTS is taken and changes nothing: the stand-in follows no redirect.
  return TRUE;
}

BOOL WinHttpAddRequestHeaders(HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength, DWORD modifiers) {
  auto request = FindHandle<Request>(requestHandle);
  // The lines are copied into the transfer when the request is sent, so a header added afterwards
  // could not take effect and is refused.
  if (!request || headers == nullptr || request->Transfer) return FALSE;
  // A length of -1 means that the text ends at its null; any other length counts UTF-16 units and
  // needs no null.
  const std::u16string_view block =
      headersLength == static_cast<DWORD>(-1) ? View(headers) : std::u16string_view(headers, headersLength);
  return AddHeaderLines(*request, block, modifiers) ? TRUE : FALSE;
}

// Builds the address and the settings from the request, its connection and its session, then
// creates the transfer and starts it. The settings are copies, so later changes to these objects
// reach the transfer only through its own setters.
BOOL WinHttpSendRequest(HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                        DWORD optionalLength, DWORD totalLength, DWORD_PTR /*context*/) {
  auto request = FindHandle<Request>(requestHandle);
  if (!request || request->Transfer) return FALSE;
  // The whole body has to be given here: a total larger than the optional data, which would
  // announce more to be written later, is refused.
  if (totalLength != optionalLength || (optional == nullptr && optionalLength != 0)) return FALSE;
  if (headers != nullptr && headersLength != 0) {
    const std::u16string_view block =
        headersLength == static_cast<DWORD>(-1) ? View(headers) : std::u16string_view(headers, headersLength);
    // These lines join the request's own list, next to those from WinHttpAddRequestHeaders, and
    // nothing is replaced.
    if (!AddHeaderLines(*request, block, WINHTTP_ADDREQ_FLAG_ADD)) return FALSE;
  }
  const Connection& connection = *request->Owner;
  TransferSettings settings;
  settings.Verb = request->Verb;
  std::u16string object = request->ObjectName;
  object = object.substr(0, object.find(u'#'));  // a fragment stays with the client
  // The path has to start with "/" to follow the port in the address. "a/b" becomes "/a/b", "?x=1"
  // becomes "/?x=1", and "#top", empty once its fragment is cut, becomes "/".
  if (object.empty() || (object.front() != u'/' && object.front() != u'?')) object.insert(0, u"/");
  if (object.front() == u'?') object.insert(0, u"/");
  std::string host = EscapedUtf8(connection.Host);
  // A colon in the host marks an IPv6 address, which needs brackets to keep its colons apart from
  // the port's: "::1" with port 80 gives "[::1]:80".
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  settings.Url = (request->Secure ? "https://" : "http://") + host + ":" + std::to_string(connection.Port) +
                 EscapedUtf8(object);
  settings.HeaderLines = request->HeaderLines;
  if (optionalLength != 0) settings.Body.assign(static_cast<const char*>(optional), optionalLength);
  if (connection.Owner->AccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    settings.ProxyList = WireBytes(connection.Owner->ProxyList);
  }
  settings.Server = request->Server;
  settings.Proxy = request->Proxy;
  settings.Limits = request->Limits;
  settings.ReceiveResponseMs = request->ReceiveResponseMs;
  settings.Cookies = connection.Owner->Cookies;
  settings.CookiesEnabled = request->CookiesEnabled;
  settings.Decompression = request->Decompression;
  settings.ServerSocket = connection.Owner->ServerSocket;
  // The transfer is stored before it is started, because TransferFailed reads the reason from it.
  // A failed send therefore still counts as sent, and another try needs a new request handle.
  request->Transfer = std::make_unique<HttpTransfer>(std::move(settings));
  return request->Transfer->Send() ? TRUE : TransferFailed(*request->Transfer);
}

BOOL WinHttpReceiveResponse(HINTERNET requestHandle, LPVOID /*reserved*/) {
  auto request = FindHandle<Request>(requestHandle);
  if (!request) return Fail(ERROR_INVALID_HANDLE);
  // Nothing can be received before the request is sent.
  if (!request->Transfer) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  return request->Transfer->Receive() ? TRUE : TransferFailed(*request->Transfer);
}

BOOL WinHttpQueryDataAvailable(HINTERNET requestHandle, LPDWORD bytesAvailable) {
  auto request = FindHandle<Request>(requestHandle);
  if (!request || !request->Transfer) return FALSE;
  // A local count keeps the caller's variable untouched when the query fails; the caller may also
  // pass null to ignore the number.
  DWORD count = 0;
  if (!request->Transfer->QueryDataAvailable(count)) return TransferFailed(*request->Transfer);
  if (bytesAvailable != nullptr) *bytesAvailable = count;
  return TRUE;
}

BOOL WinHttpReadData(HINTERNET requestHandle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  auto request = FindHandle<Request>(requestHandle);
  // The count pointer is required, while a null buffer is accepted only for a read of zero bytes.
  if (!request || !request->Transfer || bytesRead == nullptr || (buffer == nullptr && bytesToRead != 0)) {
    return FALSE;
  }
  return request->Transfer->Read(static_cast<char*>(buffer), bytesToRead, *bytesRead) ? TRUE
                                                                                     : TransferFailed(*request->Transfer);
}

// Offers one query, the whole header block as UTF-16 text, and only after the response has
// arrived. Callers can ask twice: first with a null buffer to learn the size, then with a buffer
// that large.
BOOL WinHttpQueryHeaders(HINTERNET requestHandle, DWORD infoLevel, LPCWSTR name, LPVOID buffer, LPDWORD bufferLength,
                         LPDWORD /*index*/) {
  auto request = FindHandle<Request>(requestHandle);
  if (!request || !request->Transfer || !request->Transfer->HasResponse() || bufferLength == nullptr) return FALSE;
  if (infoLevel != WINHTTP_QUERY_RAW_HEADERS_CRLF || name != nullptr) return FALSE;
  const std::u16string text = WireText(request->Transfer->RawHeaders());
  // Lengths are in bytes, and the two results differ by the terminator: for 10 units of text a
  // short buffer is told 22, while success reports 20.
  const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  if (buffer == nullptr || *bufferLength < needed) {
    *bufferLength = needed;  // the size to ask for, terminator included
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  auto* units = static_cast<char16_t*>(buffer);
  text.copy(units, text.size());
  units[text.size()] = u'\0';
  *bufferLength = static_cast<DWORD>(text.size() * sizeof(char16_t));
  return TRUE;
}

std::size_t WinHttpOpenHandleCount() { return winhttp::OpenHandleCount(); }

// The name is read when a request is sent, so it applies to requests of this session sent after
// this call, even if they were opened before it.
bool ConnectSessionToServerSocket(HINTERNET sessionHandle, std::string abstractSocketName) {
  auto session = FindHandle<Session>(sessionHandle);
  if (!session) return false;
  session->ServerSocket = std::move(abstractSocketName);
  return true;
}

}  // namespace standin
