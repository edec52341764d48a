// WebRequest in its stages, in their fixed order: the platform, the address and the session
// once; the connection, request, time-outs, credentials, options, header block, sending and
// receiving for each hop of the redirect follower; then the body, the header block, the
// cookies and the charset of the last response. Handles close in reverse order on every way
// out (RequestHandles), and the call's RegexObject, made first, is destroyed last.
#include "http/web_request.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <utility>

#include "http/body_buffer.h"
#include "http/body_decoding.h"
#include "http/charset_step.h"
#include "http/redirect_follower.h"
#include "http/redirect_rules.h"
#include "http/request_failure_cause.h"
#include "http/request_handles.h"
#include "http/request_header_block.h"
#include "http/request_messages.h"
#include "http/request_session.h"
#include "http/response_body_reader.h"
#include "http/response_header_lines.h"
#include "regex/regex_object.h"
#include "seams/window_operations.h"
#include "text/charset.h"
#include "text/cookies.h"
#include "text/text_operations.h"
#include "text/utf8.h"

namespace velthorn {

namespace {

namespace messages = request_messages;

constexpr std::size_t kCharsetSearchBytes = 1024;
constexpr int kDefaultTimeoutMs = 30000;

bool Passed(const RequestDeadline& deadline) { return deadline && RequestClock::now() >= *deadline; }

std::string RefusedCause(const char* what) {
  return std::string("the HTTP stack refused ") + what + " (error " + std::to_string(LastSystemError().Code) + ")";
}

void LetMessagesRun(int times) {
  for (int time = 0; time < times; ++time) Window().ProcessPendingMessages();
}

// One call: its options, its handles and how far it came.
class RequestCall {
 public:
  explicit RequestCall(const WebRequestOptions& options) : in_(options) {}
  Text Run();

 private:
  // The exit a stage takes. The general one lets messages run once for every stage entered
  // from the address stage on; the early one (credentials and options) lets none run. A
  // general exit without a message leaves StatusText as it was.
  struct Exit {
    const char* Message;
    std::string Cause;
    bool General;
  };
  bool Refuse(const char* message, std::string cause, bool general = true);
  Text TakeExit();
  void TellCause(std::string cause);

  bool CheckPlatform();
  bool CrackFirstAddress();
  bool OpenSession();

  HopResponse RequestHop(const Hop& hop);
  void CloseLastHop();
  bool Connect();
  bool OpenRequest(const Hop& hop);
  bool SetTimeouts();
  bool SetCredentials(bool toAddressedHost);
  bool SetOptions();
  bool AddHeaders(bool toAddressedHost);
  bool Send(const Hop& hop);
  bool Receive();
  RedirectVerdict LookAtRedirect(const Hop& next);

  Text ReadResponse(const Hop& last);
  bool ReadHeaders(const Hop& last, BodyRead& received, Text& headerText);
  void TakeCookiesAndLocation(const Text& headerText);
  Text PageText(BodyRead& received);

  const WebRequestOptions& in_;
  RegexObject charsetRegex_;  // stage 1: initialises COM for this call
  RequestHandles handles_;
  int stagesEntered_ = 0;  // from the address stage on, each one lets messages run on the way out
  std::optional<Exit> exit_;
  HopAddress address_;      // the hop being requested
  HopAddress nextAddress_;  // where its response redirects, as looked at
  Text origin_;             // the addressed host's
  Text connectedOrigin_;    // the host of the open connection
  Text headerBlock_;
  Text body_;  // the stack takes a writable pointer; the caller's text is only read
  bool decodesHere_ = false;  // the stack has no decompression of its own: zlib decodes the body
  int timeoutMs_ = kDefaultTimeoutMs;
  int phaseMs_ = kDefaultTimeoutMs;
};

bool RequestCall::Refuse(const char* message, std::string cause, bool general) {
  exit_ = Exit{message, std::move(cause), general};
  return false;
}

Text RequestCall::TakeExit() {
  if (exit_->Message != nullptr && in_.StatusText != nullptr) *in_.StatusText = exit_->Message;
  TellCause(std::move(exit_->Cause));
  if (exit_->General) LetMessagesRun(stagesEntered_);
  return Text();
}

void RequestCall::TellCause(std::string cause) {
  if (in_.FailureCause != nullptr) *in_.FailureCause = std::move(cause);
}

Text RequestCall::Run() {
  if (!CheckPlatform() || !CrackFirstAddress() || !OpenSession()) return TakeExit();
  headerBlock_ = BuildRequestHeaderBlock(in_.ExtraHeaders, in_.RequestCookies, !in_.HeadersAsGiven);
  origin_ = OriginOf(address_.Url);
  body_ = in_.PostData;
  const long long requestedMs = static_cast<long long>(in_.TimeoutSeconds) * 1000;
  timeoutMs_ = in_.TimeoutSeconds > 0 ? static_cast<int>(std::min<long long>(requestedMs, INT_MAX)) : kDefaultTimeoutMs;
  phaseMs_ = timeoutMs_;

  const ChainOutcome chain = FollowRedirects(
      {.Url = address_.Url, .Verb = VerbFor(in_.MethodIndex)}, [this](const Hop& hop) { return RequestHop(hop); },
      [this](const Hop&, const Text&, const Hop& next) { return LookAtRedirect(next); });
  if (exit_) return TakeExit();
  if (chain.End == ChainEnd::TooManyRedirects) {
    Refuse(messages::kReceive, TooManyRedirectsCause());
    return TakeExit();
  }
  return ReadResponse(chain.Last);
}

// Stage 2: platform.
bool RequestCall::CheckPlatform() {
  return bound::WinHttpCheckPlatform() || Refuse(messages::kNoWinHttp, "WinHTTP is not supported here");
}

// Stage 3: address.
bool RequestCall::CrackFirstAddress() {
  stagesEntered_ = 1;
  return CrackAddress(in_.Url, address_) || Refuse(messages::kBadUrl, "address not understood");
}

// Stage 4: session, one for every hop, so that the stack's cookies carry from hop to hop: the
// call's own, or the one the caller keeps.
bool RequestCall::OpenSession() {
  stagesEntered_ = 2;
  if (in_.Session != nullptr) {
    handles_.OwnsSession = false;
    handles_.Session = in_.Session->Handle();
  } else {
    handles_.Session = OpenRequestSession(in_.ProxyAddress, address_.Secure);
  }
  return handles_.Session != nullptr || Refuse(messages::kNoSession, RefusedCause("the session"));
}

// Stages 5 to 13 for one hop; the response's header block when it may redirect.
HopResponse RequestCall::RequestHop(const Hop& hop) {
  if (hop.Redirects > 0) CloseLastHop();
  const bool toAddressedHost = OriginOf(hop.Url) == origin_;
  if (!Connect() || !OpenRequest(hop) || !SetTimeouts() || !SetCredentials(toAddressedHost) || !SetOptions() ||
      !AddHeaders(toAddressedHost) || !Send(hop) || !Receive()) {
    return {.Ends = true};
  }
  HopResponse response;
  response.Ends = in_.NoRedirect || !QueryRawHeaders(handles_.Request, response.Headers);
  return response;  // a header block that cannot be had is reported by the header query below
}

// The redirect's own body is never read: its request is closed and the next one opened.
void RequestCall::CloseLastHop() {
  handles_.CloseForNextHop(OriginOf(nextAddress_.Url) != connectedOrigin_);
  address_ = std::move(nextAddress_);
}

// Stage 5: connection, kept while the hops stay on its host.
bool RequestCall::Connect() {
  stagesEntered_ = 3;
  if (handles_.Connection != nullptr) return true;
  handles_.Connection = bound::WinHttpConnect(handles_.Session, WideString(address_.HostName).get(), address_.Port, 0);
  if (handles_.Connection == nullptr) return Refuse(messages::kNoConnection, RefusedCause("the connection"));
  connectedOrigin_ = OriginOf(address_.Url);
  return true;
}

// Stage 6: request.
bool RequestCall::OpenRequest(const Hop& hop) {
  stagesEntered_ = 4;
  handles_.Request = bound::WinHttpOpenRequest(handles_.Connection, WideString(hop.Verb).get(),
                                               reinterpret_cast<LPCWSTR>(address_.ObjectName.data()), nullptr,
                                               nullptr, nullptr, address_.Secure ? WINHTTP_FLAG_SECURE : 0);
  return handles_.Request != nullptr || Refuse(messages::kNoRequest, RefusedCause("the request"));
}

// Stage 7: time-outs, the same for all four phases; none outlasts the deadline.
bool RequestCall::SetTimeouts() {
  stagesEntered_ = 5;
  phaseMs_ = in_.Deadline ? std::max(1, std::min(timeoutMs_, MillisecondsLeft(*in_.Deadline))) : timeoutMs_;
  return bound::WinHttpSetTimeouts(handles_.Request, phaseMs_, phaseMs_, phaseMs_, phaseMs_) ||
         Refuse(messages::kTimeouts, RefusedCause("the time-outs"));
}

// Stage 8: credentials, each pair only when both of its texts are given; the server's only
// for the host the caller addressed.
bool RequestCall::SetCredentials(bool toAddressedHost) {
  if (toAddressedHost && !in_.SiteUser.empty() && !in_.SitePassword.empty() &&
      !bound::WinHttpSetCredentials(handles_.Request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                                    WideString(in_.SiteUser).get(), WideString(in_.SitePassword).get(), nullptr)) {
    return Refuse(messages::kCredentials, RefusedCause("the credentials"), false);
  }
  if (!in_.ProxyUser.empty() && !in_.ProxyPassword.empty() &&
      !bound::WinHttpSetCredentials(handles_.Request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                                    WideString(in_.ProxyUser).get(), WideString(in_.ProxyPassword).get(), nullptr)) {
    return Refuse(messages::kCredentials, RefusedCause("the proxy credentials"), false);
  }
  return true;
}

// Stages 9 and 10: the stack keeps no cookies of its own unless the caller carries cookies,
// and follows no redirect itself: the follower does (unless told not to), so that its rules
// are the same on every platform. A stack that cannot decode bodies leaves that to zlib.
bool RequestCall::SetOptions() {
  if (in_.Decompress && !decodesHere_) {
    DWORD codings = WINHTTP_DECOMPRESSION_FLAG_GZIP | WINHTTP_DECOMPRESSION_FLAG_DEFLATE;
    decodesHere_ = !bound::WinHttpSetOption(handles_.Request, WINHTTP_OPTION_DECOMPRESSION, &codings, sizeof codings);
  }
  if (in_.RequestCookies == nullptr) {
    DWORD feature = WINHTTP_DISABLE_COOKIES;
    if (!bound::WinHttpSetOption(handles_.Request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature)) {
      return Refuse(messages::kCookieOption, RefusedCause("to switch off its cookies"), false);
    }
  }
  DWORD feature = WINHTTP_DISABLE_REDIRECTS;
  return bound::WinHttpSetOption(handles_.Request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature) ||
         Refuse(messages::kRedirectOption, RefusedCause("to switch off its redirects"), false);
}

// Stage 11: header block; another host gets no Cookie line and no Authorization.
bool RequestCall::AddHeaders(bool toAddressedHost) {
  stagesEntered_ = 6;
  Text block = toAddressedHost ? headerBlock_ : WithoutHostBoundLines(headerBlock_);
  if (decodesHere_ && TextFind(block, "Accept-Encoding:", 1, true) == -1) {
    block = TextConcat(block, kDecodedCodingsLine, "\r\n");
  }
  const WideString hopBlock(block);
  return bound::WinHttpAddRequestHeaders(handles_.Request, hopBlock.get(), hopBlock.Length(),
                                         WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE) ||
         Refuse(messages::kHeaders, RefusedCause("the header lines"));
}

// Stage 12: body and sending.
bool RequestCall::Send(const Hop& hop) {
  stagesEntered_ = 7;
  if (Passed(in_.Deadline)) return Refuse(messages::kSend, DeadlineCause(RequestPhase::Connecting));
  if (!hop.KeepsBody) body_.clear();
  const DWORD bodyLength = static_cast<DWORD>(body_.size());
  return bound::WinHttpSendRequest(handles_.Request, nullptr, 0, body_.empty() ? nullptr : body_.data(), bodyLength,
                                   bodyLength, 0) ||
         Refuse(messages::kSend, FailedCallCause(LastSystemError(), RequestPhase::Connecting,
                                                 TextToUtf8(address_.HostName), in_.Deadline));
}

// Stage 13: response, its whole header block within what is left of the deadline.
bool RequestCall::Receive() {
  stagesEntered_ = 8;
  if (in_.Deadline) {
    DWORD headersWithinMs = static_cast<DWORD>(std::max(1, MillisecondsLeft(*in_.Deadline)));
    bound::WinHttpSetOption(handles_.Request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headersWithinMs,
                            sizeof headersWithinMs);  // a stack without it keeps its receive time-out
  }
  return bound::WinHttpReceiveResponse(handles_.Request, nullptr) ||
         Refuse(messages::kReceive, FailedCallCause(LastSystemError(), RequestPhase::WaitingForHeaders,
                                                    TextToUtf8(address_.HostName), in_.Deadline));
}

// A redirect to an address the stack cannot split is not followed: its response is the answer.
RedirectVerdict RequestCall::LookAtRedirect(const Hop& next) {
  return CrackAddress(next.Url, nextAddress_) ? RedirectVerdict::Follow : RedirectVerdict::Answer;
}

// The last response: the body (a read that breaks off keeps what had arrived), then the
// header block, the cookies and the page text.
Text RequestCall::ReadResponse(const Hop& last) {
  std::optional<BodyDecoder> decoder;
  if (Text encoded; decodesHere_ && QueryRawHeaders(handles_.Request, encoded)) {
    if (const std::optional<ContentCoding> coding = ContentCodingOf(encoded)) decoder.emplace(*coding);
  }
  BodyRead received =
      ReadResponseBody(handles_.Request, in_.BodySink, {in_.Deadline, phaseMs_, TextToUtf8(address_.HostName)},
                       kCharsetSearchBytes, decoder ? &*decoder : nullptr);
  if (received.BrokeOff && in_.StatusText != nullptr) *in_.StatusText = messages::kRead;
  stagesEntered_ = 9;
  Text headerText;
  if (!ReadHeaders(last, received, headerText)) return TakeExit();
  TakeCookiesAndLocation(headerText);
  Text pageText = PageText(received);
  TellCause(received.BrokeOff ? received.Cause : std::string());
  LetMessagesRun(stagesEntered_);
  return pageText;
}

// Header query: measure, then fetch; a failure leaves without a message. A body shorter than
// its declared length broke off too, where the stack let it end quietly.
bool RequestCall::ReadHeaders(const Hop& last, BodyRead& received, Text& headerText) {
  if (!QueryRawHeaders(handles_.Request, headerText)) {
    return Refuse(nullptr, received.BrokeOff ? received.Cause : "the response headers could not be read");
  }
  // A decoded body is as long as it decodes to, whatever the length of what came.
  const bool decoded = in_.Decompress && NamesAContentCoding(headerText);
  if (const std::optional<std::uint64_t> declared = DeclaredBodyLength(headerText);
      !received.BrokeOff && declared && !decoded && last.Verb != "HEAD" && received.Size < *declared) {
    received.BrokeOff = true;
    received.Cause = "body broke off: " + std::to_string(received.Size) + " of " + std::to_string(*declared) +
                     " bytes arrived";
    if (in_.StatusText != nullptr) *in_.StatusText = messages::kRead;
  }
  // A read that broke off keeps its 713 message: the status line would report success.
  if (in_.StatusText != nullptr && !received.BrokeOff) *in_.StatusText = StatusTextOf(headerText);
  headerText = WithSetCookieSpelledOut(headerText);
  if (in_.ResponseHeaders != nullptr) *in_.ResponseHeaders = headerText;
  return true;
}

// Line by line, each letting messages run; only the separator this call appended goes from
// the cookies: a caller's own text is never cut.
void RequestCall::TakeCookiesAndLocation(const Text& headerText) {
  Text responseCookies = in_.ResponseCookies != nullptr ? *in_.ResponseCookies : Text();
  bool cookiesAppended = false;
  for (const Text& line : TextSplit(headerText, "\r\n")) {
    if (std::optional<Text> item = CookieItemOf(line)) {
      responseCookies = TextConcat(responseCookies, *item, "; ");
      cookiesAppended = true;
    }
    if (std::optional<Text> location = LocationOf(line); location && in_.RedirectLocation != nullptr) {
      *in_.RedirectLocation = *location;
    }
    Window().ProcessPendingMessages();
  }
  if (cookiesAppended) responseCookies = TextLeft(responseCookies, TextLength(responseCookies) - 2);
  if (in_.RequestCookies != nullptr) MergeCookies(*in_.RequestCookies, responseCookies);
  if (in_.ResponseCookies != nullptr) *in_.ResponseCookies = responseCookies;
}

// The page text is the body up to its first zero byte, unconverted unless the page declares
// a foreign charset in its first 1024 bytes.
Text RequestCall::PageText(BodyRead& received) {
  const std::size_t textEnd = std::min(received.FirstZero, received.Size);
  const ByteBuffer& start = in_.BodySink != nullptr ? received.Head : received.Bytes;
  const Text pageHead = start.substr(0, std::min(textEnd, kCharsetSearchBytes));
  // Undone only when it succeeded (S_OK or S_FALSE): a failed initialisation must not undo
  // somebody else's.
  const HRESULT comInitialization = bound::CoInitialize(nullptr);
  Text charset;
  const bool searched = FindDeclaredCharset(charsetRegex_, pageHead, charset);
  std::optional<Text> recoded;
  if (searched && in_.BodySink == nullptr && NeedsRecoding(charset)) {
    // The stream decodes every byte, zero bytes included; the body stays for a refusal.
    recoded = RecodeThroughStream(received.Bytes, charset);
  }
  if (searched) Window().ProcessPendingMessages();
  if (comInitialization == S_OK || comInitialization == S_FALSE) bound::CoUninitialize();

  Text pageText;
  if (in_.BodySink != nullptr) {
    // The body went to the sink: nothing of it is kept here.
  } else if (recoded) {
    pageText = std::move(*recoded);
    if (in_.ResponseBody != nullptr) *in_.ResponseBody = std::move(received.Bytes);
  } else if (in_.ResponseBody != nullptr) {
    pageText = CopyOfBodyPrefix(received.Bytes, textEnd);
    *in_.ResponseBody = std::move(received.Bytes);
  } else {
    pageText = std::move(received.Bytes);
    pageText.resize(textEnd);
  }
  return pageText;
}

}  // namespace

Text WebRequest(const WebRequestOptions& options) { return RequestCall(options).Run(); }

Text WebRequest(const Text& Url, std::int32_t MethodIndex, const Text& PostData, Text* RequestCookies,
                Text* ResponseCookies, const Text& ExtraHeaders, Text* ResponseHeaders, bool NoRedirect,
                const Text& SiteUser, const Text& SitePassword, const Text& ProxyAddress, const Text& ProxyUser,
                const Text& ProxyPassword, std::int32_t TimeoutSeconds, Text* RedirectLocation, Text* StatusText,
                ByteBuffer* ResponseBody, ResponseBodySink* BodySink) {
  return WebRequest({.Url = Url,
                     .MethodIndex = MethodIndex,
                     .PostData = PostData,
                     .RequestCookies = RequestCookies,
                     .ResponseCookies = ResponseCookies,
                     .ExtraHeaders = ExtraHeaders,
                     .ResponseHeaders = ResponseHeaders,
                     .NoRedirect = NoRedirect,
                     .SiteUser = SiteUser,
                     .SitePassword = SitePassword,
                     .ProxyAddress = ProxyAddress,
                     .ProxyUser = ProxyUser,
                     .ProxyPassword = ProxyPassword,
                     .TimeoutSeconds = TimeoutSeconds,
                     .RedirectLocation = RedirectLocation,
                     .StatusText = StatusText,
                     .ResponseBody = ResponseBody,
                     .BodySink = BodySink});
}

bool RequestFailed(const Text& StatusText) {
  int code = 0;
  const auto [stop, error] = std::from_chars(StatusText.data(), StatusText.data() + StatusText.size(), code);
  return error != std::errc() || code >= 700;
}

}  // namespace velthorn
