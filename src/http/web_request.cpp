// The stages of WebRequest in their fixed order, its two exits, and the reading of the
// response. Handles close in reverse order on every way out (RequestHandles), and the
// routine's RegexObject, made first, is destroyed last.
#include "http/web_request.h"

#include <climits>

#include "seams/window_operations.h"
#include "http/body_buffer.h"
#include "http/charset_step.h"
#include "http/request_header_block.h"
#include "http/request_messages.h"
#include "http/response_header_lines.h"
#include "seams/system_bindings.h"
#include "regex/regex_object.h"
#include "text/charset.h"
#include "text/cookies.h"
#include "text/text_operations.h"

namespace velthorn {

namespace {

constexpr std::size_t kCharsetSearchBytes = 1024;
constexpr int kDefaultTimeoutMs = 30000;

// The session, connection and request of one call, closed request first; a handle that was
// never opened is closed as 0, which the stack ignores.
struct RequestHandles {
  HINTERNET Session = nullptr;
  HINTERNET Connection = nullptr;
  HINTERNET Request = nullptr;
  RequestHandles() = default;
  RequestHandles(const RequestHandles&) = delete;
  RequestHandles& operator=(const RequestHandles&) = delete;
  ~RequestHandles() {
    bound::WinHttpCloseHandle(Request);
    bound::WinHttpCloseHandle(Connection);
    bound::WinHttpCloseHandle(Session);
  }
};

// A UTF-16 string for WinHTTP, its terminator kept; the empty text is the empty string "",
// never a buffer without a terminator.
class WideString {
 public:
  explicit WideString(const Text& text) : bytes_(TextToUtf16(text)) {
    if (bytes_.size() < sizeof(char16_t)) bytes_.assign(sizeof(char16_t), '\0');
  }
  LPCWSTR get() const { return reinterpret_cast<LPCWSTR>(bytes_.data()); }
  // Units without the terminator.
  DWORD Length() const { return static_cast<DWORD>(bytes_.size() / sizeof(char16_t) - 1); }

 private:
  ByteBuffer bytes_;
};

const char* VerbFor(std::int32_t methodIndex) {
  switch (methodIndex) {
    case 1: return "POST";
    case 2: return "HEAD";
    case 3: return "PUT";
    default: return "GET";
  }
}

ByteBuffer UnitsAsBytes(LPCWSTR units, DWORD count) {
  return ByteBuffer(reinterpret_cast<const char*>(units), count * sizeof(char16_t));
}

// The object name: the path and the query; "/" when the path is empty. The fragment stays
// with the client, as browsers keep it.
ByteBuffer ObjectNameOf(const URL_COMPONENTS& parts) {
  // WCHAR is char16_t on POSIX and wchar_t on Windows: spelled as units, for both.
  static constexpr WCHAR kRoot[] = {'/', 0};
  const std::basic_string_view<WCHAR> extra(parts.lpszExtraInfo == nullptr ? kRoot + 1 : parts.lpszExtraInfo,
                                            parts.lpszExtraInfo == nullptr ? 0 : parts.dwExtraInfoLength);
  const std::basic_string_view<WCHAR> query = extra.substr(0, extra.find(WCHAR{'#'}));
  ByteBuffer name = parts.dwUrlPathLength < 1 ? UnitsAsBytes(kRoot, 1)
                                              : UnitsAsBytes(parts.lpszUrlPath, parts.dwUrlPathLength);
  name += UnitsAsBytes(query.data(), static_cast<DWORD>(query.size()));
  name.append(sizeof(char16_t), '\0');
  return name;
}

}  // namespace

Text WebRequest(const Text& Url, std::int32_t MethodIndex, const Text& PostData, Text* RequestCookies,
                Text* ResponseCookies, const Text& ExtraHeaders, Text* ResponseHeaders, bool NoRedirect,
                const Text& SiteUser, const Text& SitePassword, const Text& ProxyAddress, const Text& ProxyUser,
                const Text& ProxyPassword, std::int32_t TimeoutSeconds, Text* RedirectLocation, Text* StatusText,
                ByteBuffer* ResponseBody) {
  namespace messages = request_messages;
  RegexObject charsetRegex;  // stage 1: initialises COM for this call
  RequestHandles handles;
  int stagesEntered = 0;  // from the address stage on, each one lets messages run on the way out

  const auto generalExit = [&](const char* message) {
    if (message != nullptr && StatusText != nullptr) *StatusText = message;
    for (int stage = 0; stage < stagesEntered; ++stage) Window().ProcessPendingMessages();
    return Text();
  };
  const auto earlyExit = [&](const char* message) {
    if (StatusText != nullptr) *StatusText = message;
    return Text();
  };

  // Stage 2: platform.
  if (!bound::WinHttpCheckPlatform()) return generalExit(messages::kNoWinHttp);

  // Stage 3: address.
  stagesEntered = 1;
  if (Url.empty()) return generalExit(messages::kBadUrl);
  const WideString wideUrl(Url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!bound::WinHttpCrackUrl(wideUrl.get(), wideUrl.Length(), 0, &parts)) return generalExit(messages::kBadUrl);
  const Text hostName = Utf16ToText(UnitsAsBytes(parts.lpszHostName, parts.dwHostNameLength));
  const ByteBuffer objectName = ObjectNameOf(parts);
  const INTERNET_PORT port = parts.nPort;
  const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

  // Stage 4: session.
  stagesEntered = 2;
  const DWORD accessType = ProxyAddress.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  const WideString proxyList(ProxyAddress.empty() ? Text() : secure ? ProxyAddress : TextConcat("http=", ProxyAddress));
  // Without a proxy the platform takes no proxy name at all (WINHTTP_NO_PROXY_NAME).
  handles.Session =
      bound::WinHttpOpen(nullptr, accessType, ProxyAddress.empty() ? nullptr : proxyList.get(), nullptr, 0);
  if (handles.Session == nullptr) return generalExit(messages::kNoSession);

  // Stage 5: connection.
  stagesEntered = 3;
  handles.Connection = bound::WinHttpConnect(handles.Session, WideString(hostName).get(), port, 0);
  if (handles.Connection == nullptr) return generalExit(messages::kNoConnection);

  // Stage 6: request.
  stagesEntered = 4;
  handles.Request = bound::WinHttpOpenRequest(handles.Connection, WideString(VerbFor(MethodIndex)).get(),
                                              reinterpret_cast<LPCWSTR>(objectName.data()), nullptr, nullptr,
                                              nullptr, secure ? WINHTTP_FLAG_SECURE : 0);
  if (handles.Request == nullptr) return generalExit(messages::kNoRequest);

  // Stage 7: time-outs, the same for all four phases.
  stagesEntered = 5;
  const long long requestedMs = static_cast<long long>(TimeoutSeconds) * 1000;
  const int timeoutMs = TimeoutSeconds > 0 ? static_cast<int>(std::min<long long>(requestedMs, INT_MAX))
                                           : kDefaultTimeoutMs;
  if (!bound::WinHttpSetTimeouts(handles.Request, timeoutMs, timeoutMs, timeoutMs, timeoutMs)) {
    return generalExit(messages::kTimeouts);
  }

  // Stage 8: credentials, each pair only when both of its texts are given.
  if (!SiteUser.empty() && !SitePassword.empty() &&
      !bound::WinHttpSetCredentials(handles.Request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                                    WideString(SiteUser).get(), WideString(SitePassword).get(), nullptr)) {
    return earlyExit(messages::kCredentials);
  }
  if (!ProxyUser.empty() && !ProxyPassword.empty() &&
      !bound::WinHttpSetCredentials(handles.Request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                                    WideString(ProxyUser).get(), WideString(ProxyPassword).get(), nullptr)) {
    return earlyExit(messages::kCredentials);
  }

  // Stage 9: the stack keeps no cookies of its own unless the caller carries cookies.
  if (RequestCookies == nullptr) {
    DWORD feature = WINHTTP_DISABLE_COOKIES;
    if (!bound::WinHttpSetOption(handles.Request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature)) {
      return earlyExit(messages::kCookieOption);
    }
  }

  // Stage 10: redirects.
  if (NoRedirect) {
    DWORD feature = WINHTTP_DISABLE_REDIRECTS;
    if (!bound::WinHttpSetOption(handles.Request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature)) {
      return earlyExit(messages::kRedirectOption);
    }
  }

  // Stage 11: header block.
  stagesEntered = 6;
  const WideString headerBlock(BuildRequestHeaderBlock(ExtraHeaders, RequestCookies));
  if (!bound::WinHttpAddRequestHeaders(handles.Request, headerBlock.get(), headerBlock.Length(),
                                       WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    return generalExit(messages::kHeaders);
  }

  // Stage 12: body and sending.
  stagesEntered = 7;
  Text body = PostData;  // the stack takes a writable pointer; the caller's text is only read
  const DWORD bodyLength = static_cast<DWORD>(body.size());
  if (!bound::WinHttpSendRequest(handles.Request, nullptr, 0, body.empty() ? nullptr : body.data(), bodyLength,
                                 bodyLength, 0)) {
    return generalExit(messages::kSend);
  }

  // Stage 13: response.
  stagesEntered = 8;
  if (!bound::WinHttpReceiveResponse(handles.Request, nullptr)) return generalExit(messages::kReceive);

  // Reading the body, each read straight into the body's free room; the room doubles as
  // needed, so a large body costs linear time.
  ByteBuffer bodyBytes;
  bool readBrokeOff = false;
  while (true) {
    DWORD available = 0;
    if (!bound::WinHttpQueryDataAvailable(handles.Request, &available) || available < 1) break;
    const std::size_t start = bodyBytes.size();
    // More than the longest body we read: reading ends as a broken read does, with what came.
    const bool beyondLimit = start >= kMaxResponseBodyBytes;
    available = static_cast<DWORD>(std::min<std::size_t>(available, kMaxResponseBodyBytes - start));
    ReserveBodyRoom(bodyBytes, start + available);
    bodyBytes.resize(start + available);  // zero-filled, as the read buffer is
    DWORD read = 0;
    const bool readOk =
        !beyondLimit && bound::WinHttpReadData(handles.Request, bodyBytes.data() + start, available, &read);
    bodyBytes.resize(start + (readOk ? std::min(read, available) : 0));
    if (!readOk) {
      if (StatusText != nullptr) *StatusText = messages::kRead;
      readBrokeOff = true;
      break;
    }
  }

  // Header query: measure, then fetch; a failure leaves without a message.
  stagesEntered = 9;
  DWORD headerSize = 0;
  DWORD headerIndex = 0;
  bound::WinHttpQueryHeaders(handles.Request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &headerSize,
                             &headerIndex);
  ByteBuffer rawHeaders(headerSize, '\0');
  headerIndex = 0;
  if (!bound::WinHttpQueryHeaders(handles.Request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr,
                                  rawHeaders.empty() ? nullptr : rawHeaders.data(), &headerSize, &headerIndex)) {
    return generalExit(nullptr);
  }
  Text headerText = Utf16ToText(rawHeaders);
  // A read that broke off keeps its 713 message: the status line would report success.
  if (StatusText != nullptr && !readBrokeOff) *StatusText = StatusTextOf(headerText);
  headerText = WithSetCookieSpelledOut(headerText);
  if (ResponseHeaders != nullptr) *ResponseHeaders = headerText;

  Text responseCookies = ResponseCookies != nullptr ? *ResponseCookies : Text();
  bool cookiesAppended = false;
  for (const Text& line : TextSplit(headerText, "\r\n")) {
    if (std::optional<Text> item = CookieItemOf(line)) {
      responseCookies = TextConcat(responseCookies, *item, "; ");
      cookiesAppended = true;
    }
    if (std::optional<Text> location = LocationOf(line); location && RedirectLocation != nullptr) {
      *RedirectLocation = *location;
    }
    Window().ProcessPendingMessages();
  }
  // Only the separator this call appended goes: a caller's own text is never cut.
  if (cookiesAppended) responseCookies = TextLeft(responseCookies, TextLength(responseCookies) - 2);
  if (RequestCookies != nullptr) MergeCookies(*RequestCookies, responseCookies);
  if (ResponseCookies != nullptr) *ResponseCookies = responseCookies;

  // The page text is the body up to its first zero byte, unconverted unless the page declares
  // a foreign charset in its first 1024 bytes.
  const std::size_t textEnd = std::min(bodyBytes.find('\0'), bodyBytes.size());
  const Text pageHead = bodyBytes.substr(0, std::min(textEnd, kCharsetSearchBytes));
  // Undone only when it succeeded (S_OK or S_FALSE): a failed initialisation must not undo
  // somebody else's.
  const HRESULT comInitialization = bound::CoInitialize(nullptr);
  Text charset;
  const bool searched = FindDeclaredCharset(charsetRegex, pageHead, charset);
  std::optional<Text> recoded;
  if (searched && NeedsRecoding(charset)) {
    // The stream decodes every byte, zero bytes included; the body stays for a refusal.
    recoded = RecodeThroughStream(bodyBytes, charset);
  }
  if (searched) Window().ProcessPendingMessages();
  if (comInitialization == S_OK || comInitialization == S_FALSE) bound::CoUninitialize();

  Text pageText;
  if (recoded) {
    pageText = std::move(*recoded);
    if (ResponseBody != nullptr) *ResponseBody = std::move(bodyBytes);
  } else if (ResponseBody != nullptr) {
    pageText = CopyOfBodyPrefix(bodyBytes, textEnd);
    *ResponseBody = std::move(bodyBytes);
  } else {
    pageText = std::move(bodyBytes);
    pageText.resize(textEnd);
  }

  for (int stage = 0; stage < stagesEntered; ++stage) Window().ProcessPendingMessages();
  return pageText;
}

}  // namespace velthorn
