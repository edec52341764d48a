// Mirrors the order in which the request routine drives WinHTTP, closing every handle it opened.
#include "winhttp_exchange.h"

#include "winapi/last_error.h"

namespace velthorn::testing {

// Runs one blocking HTTP request through the WinHTTP calls and reports how far it got. RunExchange
// passes the URL to RunExchangeStages, which names each stage in StoppedAt before attempting it,
// so an early return leaves the failing stage in the result. The order is fixed: each handle is
// made from the one before, and options and headers are set before the send. A read failure
// records its error on the spot, and RunExchange fills in the error for the earlier stages. Wide
// and Narrow convert one unit at a time and so suit ASCII text only.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Units from 0x80 up become one question mark each, so the length in units is kept and a surrogate
// pair turns into two marks.
std::string Narrow(const std::u16string& ascii) {
  std::string text;
  for (char16_t unit : ascii) text += unit < 0x80 ? static_cast<char>(unit) : '?';
  return text;
}

namespace {

// Closes in the reverse order of opening, on each way out of the function that holds it. It must
// not be copied, or the same handles would be closed twice.
struct Handles {
  HINTERNET Session = nullptr, Connection = nullptr, Request = nullptr;
  ~Handles() {
    standin::WinHttpCloseHandle(Request);
    standin::WinHttpCloseHandle(Connection);
    standin::WinHttpCloseHandle(Session);
  }
};

// Every stage in order; the stage reached when one fails.
Exchange RunExchangeStages(const std::u16string& url, const ExchangeOptions& options) {
  Exchange result;
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks for a pointer into the URL itself instead of a copy.
  // The parts are therefore not NUL-terminated and must be read with their lengths, while `url` is
  // still alive.
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
  if (!standin::WinHttpCrackUrl(url.c_str(), DWORD(url.size()), 0, &parts)) return result;
  const std::u16string host(parts.lpszHostName, parts.dwHostNameLength);
  const std::u16string object = std::u16string(parts.lpszUrlPath, parts.dwUrlPathLength) +
                                std::u16string(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  Handles handles;
  result.StoppedAt = Stage::Open;
  // Access type 1 goes out without a proxy, and 3 uses the named proxy list.
  handles.Session = standin::WinHttpOpen(nullptr, options.ProxyList.empty() ? 1 : 3, options.ProxyList.c_str(),
                                         nullptr, 0);
  if (!handles.Session) return result;
  result.StoppedAt = Stage::Connect;
  handles.Connection = standin::WinHttpConnect(handles.Session, host.c_str(), parts.nPort, 0);
  if (!handles.Connection) return result;
  result.StoppedAt = Stage::OpenRequest;
  handles.Request = standin::WinHttpOpenRequest(handles.Connection, options.Verb.c_str(), object.c_str(), nullptr,
                                                nullptr, nullptr,
                                                parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
  if (!handles.Request) return result;
  result.StoppedAt = Stage::Options;
  const int t = options.TimeoutMs;
  // The one value serves as the resolve, connect, send and receive timeout alike.
  if (!standin::WinHttpSetTimeouts(handles.Request, t, t, t, t)) return result;
  if (!options.ServerUser.empty() &&
      !standin::WinHttpSetCredentials(handles.Request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                                      options.ServerUser.c_str(), options.ServerPassword.c_str(), nullptr)) {
    return result;
  }
  if (!options.ProxyUser.empty() &&
      !standin::WinHttpSetCredentials(handles.Request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                                      options.ProxyUser.c_str(), options.ProxyPassword.c_str(), nullptr)) {
    return result;
  }
  // The option takes a single mask, so both switches are combined and set in one call.
  DWORD features = (options.DisableCookies ? WINHTTP_DISABLE_COOKIES : 0) |
                   (options.DisableRedirects ? WINHTTP_DISABLE_REDIRECTS : 0);
  if (features != 0 &&
      !standin::WinHttpSetOption(handles.Request, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features)) {
    return result;
  }
  DWORD headersWithin = options.ReceiveResponseTimeoutMs;
  if (headersWithin != 0 && !standin::WinHttpSetOption(handles.Request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
                                                       &headersWithin, sizeof headersWithin)) {
    return result;
  }
  DWORD decompression = options.Decompression;
  if (decompression != 0 && !standin::WinHttpSetOption(handles.Request, WINHTTP_OPTION_DECOMPRESSION, &decompression,
                                                       sizeof decompression)) {
    return result;
  }
  // With both flags a header replaces one of the same name, or is added if there is none.
  if (!options.Headers.empty() &&
      !standin::WinHttpAddRequestHeaders(handles.Request, options.Headers.c_str(), DWORD(options.Headers.size()),
                                         WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    return result;
  }
  result.StoppedAt = Stage::Send;
  // The send takes a pointer to non-const data and `options` is const, so the body is copied.
  std::string body = options.Body;
  // The length sent now equals the total length, so the whole body goes out with this call and no
  // separate write follows.
  if (!standin::WinHttpSendRequest(handles.Request, nullptr, 0, body.empty() ? nullptr : body.data(),
                                   DWORD(body.size()), DWORD(body.size()), 0)) {
    return result;
  }
  result.StoppedAt = Stage::Receive;
  if (!standin::WinHttpReceiveResponse(handles.Request, nullptr)) return result;
  result.StoppedAt = Stage::Read;
  bool readFailed = false;
  while (true) {
    DWORD available = 0;
    // Zero bytes available marks the end of the body.
    if (!standin::WinHttpQueryDataAvailable(handles.Request, &available) || available < 1) break;
    result.LargestAvailable = std::max<std::size_t>(result.LargestAvailable, available);
    std::string chunk(available, '\0');
    DWORD read = 0;
    if (!standin::WinHttpReadData(handles.Request, chunk.data(), available, &read)) {
      readFailed = true;
      const SystemError error = LastSystemError();  // before the header query sets its own
      result.LastError = error.Code;
      result.LastErrorDetail = error.Detail;
      break;
    }
    // A read may return fewer bytes than were announced. If 8 were available and 5 were read, only
    // those 5 are appended and the zero padding of the chunk is left out.
    result.Body.append(chunk, 0, read);
  }
  DWORD size = 0, index = 0;
  // The first call has no buffer and only fetches the size, which is in bytes and includes the
  // terminator. The second call sets it to the bytes written without the terminator. Ten
  // characters give 22 and then 20, so the string shrinks from 11 units to 10.
  standin::WinHttpQueryHeaders(handles.Request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, &index);
  std::u16string headers(size / 2, u'\0');
  if (standin::WinHttpQueryHeaders(handles.Request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, headers.data(), &size,
                                   &index)) {
    headers.resize(size / 2);
    result.RawHeaders = Narrow(headers);
  }
  // After a failed read, the body received so far and the headers are still returned.
  result.StoppedAt = readFailed ? Stage::Read : Stage::Done;
  return result;
}

}  // namespace

Exchange RunExchange(const std::u16string& url, const ExchangeOptions& options) {
  Exchange result = RunExchangeStages(url, options);
  // Read is left out because its error was stored when it happened; asking again here could
  // replace it with one from the header query.
  if (result.StoppedAt != Stage::Done && result.StoppedAt != Stage::Read) {
    const SystemError error = LastSystemError();
    result.LastError = error.Code;
    result.LastErrorDetail = error.Detail;
  }
  return result;
}

}  // namespace velthorn::testing
