// The stages of WebRequest in their fixed order, its two exits, the redirects it follows
// and the reading of the response. Handles close in reverse order on every way out
// (RequestHandles), and the routine's RegexObject, made first, is destroyed last.
#include "http/web_request.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "http/body_buffer.h"
#include "http/charset_step.h"
#include "http/redirect_rules.h"
#include "http/request_failure_cause.h"
#include "http/request_header_block.h"
#include "http/request_limits.h"
#include "http/request_messages.h"
#include "http/response_body_reader.h"
#include "http/response_header_lines.h"
#include "regex/regex_object.h"
#include "seams/system_bindings.h"
#include "seams/window_operations.h"
#include "text/charset.h"
#include "text/cookies.h"
#include "text/text_operations.h"
#include "text/utf8.h"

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
  // Before the next hop: its request is a new one, on a new connection when the host changes.
  void CloseForNextHop(bool newHost) {
    bound::WinHttpCloseHandle(Request);
    Request = nullptr;
    if (!newHost) return;
    bound::WinHttpCloseHandle(Connection);
    Connection = nullptr;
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

// The parts of one hop's address, as WinHttpCrackUrl splits it.
struct Address {
  Text Url;
  Text HostName;
  ByteBuffer ObjectName;  // UTF-16, terminated
  INTERNET_PORT Port = 0;
  bool Secure = false;
};

bool CrackAddress(const Text& url, Address& address) {
  if (url.empty()) return false;
  const WideString wideUrl(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!bound::WinHttpCrackUrl(wideUrl.get(), wideUrl.Length(), 0, &parts)) return false;
  address.Url = url;
  address.HostName = Utf16ToText(UnitsAsBytes(parts.lpszHostName, parts.dwHostNameLength));
  address.ObjectName = ObjectNameOf(parts);
  address.Port = parts.nPort;
  address.Secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return true;
}

// The raw header block of the response (measuring call, then the fetch); false when the
// stack gives none.
bool QueryRawHeaders(HINTERNET request, Text& headerText) {
  DWORD headerSize = 0;
  DWORD headerIndex = 0;
  bound::WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &headerSize, &headerIndex);
  ByteBuffer rawHeaders(headerSize, '\0');
  headerIndex = 0;
  if (!bound::WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr,
                                  rawHeaders.empty() ? nullptr : rawHeaders.data(), &headerSize, &headerIndex)) {
    return false;
  }
  headerText = Utf16ToText(rawHeaders);
  return true;
}

bool Passed(const std::optional<RequestClock::time_point>& deadline) {
  return deadline && RequestClock::now() >= *deadline;
}

}  // namespace

Text WebRequest(const Text& Url, std::int32_t MethodIndex, const Text& PostData, Text* RequestCookies,
                Text* ResponseCookies, const Text& ExtraHeaders, Text* ResponseHeaders, bool NoRedirect,
                const Text& SiteUser, const Text& SitePassword, const Text& ProxyAddress, const Text& ProxyUser,
                const Text& ProxyPassword, std::int32_t TimeoutSeconds, Text* RedirectLocation, Text* StatusText,
                ByteBuffer* ResponseBody, ResponseBodySink* BodySink) {
  namespace messages = request_messages;
  RegexObject charsetRegex;  // stage 1: initialises COM for this call
  RequestHandles handles;
  int stagesEntered = 0;  // from the address stage on, each one lets messages run on the way out
  const std::optional<RequestClock::time_point> deadline = CurrentRequestDeadline();

  const auto generalExit = [&](const char* message, std::string cause) {
    if (message != nullptr && StatusText != nullptr) *StatusText = message;
    SetLastRequestErrorCause(std::move(cause));
    for (int stage = 0; stage < stagesEntered; ++stage) Window().ProcessPendingMessages();
    return Text();
  };
  const auto earlyExit = [&](const char* message, std::string cause) {
    if (StatusText != nullptr) *StatusText = message;
    SetLastRequestErrorCause(std::move(cause));
    return Text();
  };
  const auto setupRefused = [](const char* what) {
    return std::string("the HTTP stack refused ") + what + " (error " + std::to_string(LastSystemError().Code) + ")";
  };

  // Stage 2: platform.
  if (!bound::WinHttpCheckPlatform()) return generalExit(messages::kNoWinHttp, "WinHTTP is not supported here");

  // Stage 3: address.
  stagesEntered = 1;
  Address address;
  if (!CrackAddress(Url, address)) return generalExit(messages::kBadUrl, "address not understood");

  // Stage 4: session, one for every hop, so that the stack's cookies carry from hop to hop.
  stagesEntered = 2;
  const DWORD accessType = ProxyAddress.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  const WideString proxyList(ProxyAddress.empty() ? Text()
                             : address.Secure     ? ProxyAddress
                                                  : TextConcat("http=", ProxyAddress));
  // Without a proxy the platform takes no proxy name at all (WINHTTP_NO_PROXY_NAME).
  handles.Session =
      bound::WinHttpOpen(nullptr, accessType, ProxyAddress.empty() ? nullptr : proxyList.get(), nullptr, 0);
  if (handles.Session == nullptr) return generalExit(messages::kNoSession, setupRefused("the session"));

  const Text headerBlock = BuildRequestHeaderBlock(ExtraHeaders, RequestCookies);
  const Text origin = OriginOf(address.Url);
  Text verb = VerbFor(MethodIndex);
  Text body = PostData;  // the stack takes a writable pointer; the caller's text is only read
  const long long requestedMs = static_cast<long long>(TimeoutSeconds) * 1000;
  const int timeoutMs = TimeoutSeconds > 0 ? static_cast<int>(std::min<long long>(requestedMs, INT_MAX))
                                           : kDefaultTimeoutMs;
  int phaseMs = timeoutMs;
  Text connectedOrigin;

  for (int hops = 0;; ++hops) {
    const bool toAddressedHost = OriginOf(address.Url) == origin;

    // Stage 5: connection.
    stagesEntered = 3;
    if (handles.Connection == nullptr) {
      handles.Connection = bound::WinHttpConnect(handles.Session, WideString(address.HostName).get(), address.Port, 0);
      if (handles.Connection == nullptr) return generalExit(messages::kNoConnection, setupRefused("the connection"));
      connectedOrigin = OriginOf(address.Url);
    }

    // Stage 6: request.
    stagesEntered = 4;
    handles.Request = bound::WinHttpOpenRequest(handles.Connection, WideString(verb).get(),
                                                reinterpret_cast<LPCWSTR>(address.ObjectName.data()), nullptr,
                                                nullptr, nullptr, address.Secure ? WINHTTP_FLAG_SECURE : 0);
    if (handles.Request == nullptr) return generalExit(messages::kNoRequest, setupRefused("the request"));

    // Stage 7: time-outs, the same for all four phases; none outlasts the thread's deadline.
    stagesEntered = 5;
    phaseMs = deadline ? std::max(1, std::min(timeoutMs, MillisecondsLeft(*deadline))) : timeoutMs;
    if (!bound::WinHttpSetTimeouts(handles.Request, phaseMs, phaseMs, phaseMs, phaseMs)) {
      return generalExit(messages::kTimeouts, setupRefused("the time-outs"));
    }

    // Stage 8: credentials, each pair only when both of its texts are given; the server's
    // only for the host the caller addressed.
    if (toAddressedHost && !SiteUser.empty() && !SitePassword.empty() &&
        !bound::WinHttpSetCredentials(handles.Request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                                      WideString(SiteUser).get(), WideString(SitePassword).get(), nullptr)) {
      return earlyExit(messages::kCredentials, setupRefused("the credentials"));
    }
    if (!ProxyUser.empty() && !ProxyPassword.empty() &&
        !bound::WinHttpSetCredentials(handles.Request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                                      WideString(ProxyUser).get(), WideString(ProxyPassword).get(), nullptr)) {
      return earlyExit(messages::kCredentials, setupRefused("the proxy credentials"));
    }

    // Stage 9: the stack keeps no cookies of its own unless the caller carries cookies.
    if (RequestCookies == nullptr) {
      DWORD feature = WINHTTP_DISABLE_COOKIES;
      if (!bound::WinHttpSetOption(handles.Request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature)) {
        return earlyExit(messages::kCookieOption, setupRefused("to switch off its cookies"));
      }
    }

    // Stage 10: the stack follows no redirect itself; WebRequest does below (unless told not
    // to), so that its rules are the same on every platform.
    DWORD feature = WINHTTP_DISABLE_REDIRECTS;
    if (!bound::WinHttpSetOption(handles.Request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature)) {
      return earlyExit(messages::kRedirectOption, setupRefused("to switch off its redirects"));
    }

    // Stage 11: header block; another host gets no Cookie line and no Authorization.
    stagesEntered = 6;
    const WideString hopBlock(toAddressedHost ? headerBlock : WithoutHostBoundLines(headerBlock));
    if (!bound::WinHttpAddRequestHeaders(handles.Request, hopBlock.get(), hopBlock.Length(),
                                         WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
      return generalExit(messages::kHeaders, setupRefused("the header lines"));
    }

    // Stage 12: body and sending.
    stagesEntered = 7;
    if (Passed(deadline)) return generalExit(messages::kSend, DeadlineCause(RequestPhase::Connecting));
    const DWORD bodyLength = static_cast<DWORD>(body.size());
    if (!bound::WinHttpSendRequest(handles.Request, nullptr, 0, body.empty() ? nullptr : body.data(), bodyLength,
                                   bodyLength, 0)) {
      return generalExit(messages::kSend, FailedCallCause(LastSystemError(), RequestPhase::Connecting,
                                                          TextToUtf8(address.HostName), deadline));
    }

    // Stage 13: response, its whole header block within what is left of the deadline.
    stagesEntered = 8;
    if (deadline) {
      DWORD headersWithinMs = static_cast<DWORD>(std::max(1, MillisecondsLeft(*deadline)));
      bound::WinHttpSetOption(handles.Request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headersWithinMs,
                              sizeof headersWithinMs);  // a stack without it keeps its receive time-out
    }
    if (!bound::WinHttpReceiveResponse(handles.Request, nullptr)) {
      return generalExit(messages::kReceive, FailedCallCause(LastSystemError(), RequestPhase::WaitingForHeaders,
                                                             TextToUtf8(address.HostName), deadline));
    }
    if (NoRedirect) break;
    Text hopHeaders;
    if (!QueryRawHeaders(handles.Request, hopHeaders)) break;  // the header query below reports it
    const std::optional<RedirectHop> next = NextRedirectHop(hopHeaders, address.Url, verb);
    Address target;
    if (!next || !CrackAddress(next->Url, target)) break;  // this response is the answer
    if (hops == kMaxRedirectHops) {
      return generalExit(messages::kReceive,
                         "more than " + std::to_string(kMaxRedirectHops) + " redirects");
    }
    // The hop's own body is never read: its request is closed and the next one opened.
    handles.CloseForNextHop(OriginOf(target.Url) != connectedOrigin);
    address = std::move(target);
    verb = next->Verb;
    if (!next->KeepsBody) body.clear();
  }

  // Reading the body; a read that breaks off keeps what had arrived.
  BodyRead received = ReadResponseBody(handles.Request, BodySink, {deadline, phaseMs, TextToUtf8(address.HostName)},
                                       kCharsetSearchBytes);
  if (received.BrokeOff && StatusText != nullptr) *StatusText = messages::kRead;

  // Header query: measure, then fetch; a failure leaves without a message.
  stagesEntered = 9;
  Text headerText;
  if (!QueryRawHeaders(handles.Request, headerText)) {
    return generalExit(nullptr, received.BrokeOff ? received.Cause : "the response headers could not be read");
  }
  // A body shorter than its declared length broke off too, where the stack let it end quietly.
  if (const std::optional<std::uint64_t> declared = DeclaredBodyLength(headerText);
      !received.BrokeOff && declared && verb != "HEAD" && received.Size < *declared) {
    received.BrokeOff = true;
    received.Cause = "body broke off: " + std::to_string(received.Size) + " of " + std::to_string(*declared) +
                     " bytes arrived";
    if (StatusText != nullptr) *StatusText = messages::kRead;
  }
  // A read that broke off keeps its 713 message: the status line would report success.
  if (StatusText != nullptr && !received.BrokeOff) *StatusText = StatusTextOf(headerText);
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
  const std::size_t textEnd = std::min(received.FirstZero, received.Size);
  const ByteBuffer& start = BodySink != nullptr ? received.Head : received.Bytes;
  const Text pageHead = start.substr(0, std::min(textEnd, kCharsetSearchBytes));
  // Undone only when it succeeded (S_OK or S_FALSE): a failed initialisation must not undo
  // somebody else's.
  const HRESULT comInitialization = bound::CoInitialize(nullptr);
  Text charset;
  const bool searched = FindDeclaredCharset(charsetRegex, pageHead, charset);
  std::optional<Text> recoded;
  if (searched && BodySink == nullptr && NeedsRecoding(charset)) {
    // The stream decodes every byte, zero bytes included; the body stays for a refusal.
    recoded = RecodeThroughStream(received.Bytes, charset);
  }
  if (searched) Window().ProcessPendingMessages();
  if (comInitialization == S_OK || comInitialization == S_FALSE) bound::CoUninitialize();

  Text pageText;
  if (BodySink != nullptr) {
    // The body went to the sink: nothing of it is kept here.
  } else if (recoded) {
    pageText = std::move(*recoded);
    if (ResponseBody != nullptr) *ResponseBody = std::move(received.Bytes);
  } else if (ResponseBody != nullptr) {
    pageText = CopyOfBodyPrefix(received.Bytes, textEnd);
    *ResponseBody = std::move(received.Bytes);
  } else {
    pageText = std::move(received.Bytes);
    pageText.resize(textEnd);
  }
  SetLastRequestErrorCause(received.BrokeOff ? received.Cause : std::string());

  for (int stage = 0; stage < stagesEntered; ++stage) Window().ProcessPendingMessages();
  return pageText;
}

bool RequestFailed(const Text& StatusText) {
  int code = 0;
  const auto [stop, error] = std::from_chars(StatusText.data(), StatusText.data() + StatusText.size(), code);
  return error != std::errc() || code >= 700;
}

Text WebRequest(const WebRequestOptions& options) {
  return WebRequest(options.Url, options.MethodIndex, options.PostData, options.RequestCookies, options.ResponseCookies,
                    options.ExtraHeaders, options.ResponseHeaders, options.NoRedirect, options.SiteUser,
                    options.SitePassword, options.ProxyAddress, options.ProxyUser, options.ProxyPassword,
                    options.TimeoutSeconds, options.RedirectLocation, options.StatusText, options.ResponseBody,
                    options.BodySink);
}

}  // namespace velthorn
