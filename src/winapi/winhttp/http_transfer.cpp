// libcurl carries the bytes; this file keeps the stages and the time-outs of the system stack
// so that failures surface where its callers look for them.
#include "winapi/winhttp/http_transfer.h"


#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "winapi/winhttp/curl_failure.h"
#include "winapi/winhttp/curl_library.h"
#include "winapi/winhttp/header_names.h"
#include "winapi/winhttp/proxy_list.h"
#include "winapi/winhttp/shared_connections.h"
#include "winapi/winhttp/winhttp_standin.h"

namespace standin::winhttp {

namespace {

using Clock = std::chrono::steady_clock;

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return SameHeaderName(HeaderNameOf(line), name); });
}

struct UrlParts {
  std::string Scheme;
  std::string Host;
};

struct UrlHandle {
  CURLU* handle = Curl().url();
  UrlHandle() = default;
  UrlHandle(const UrlHandle&) = delete;
  UrlHandle& operator=(const UrlHandle&) = delete;
  ~UrlHandle() { Curl().url_cleanup(handle); }
  std::string Get(CURLUPart part) const {
    char* value = nullptr;
    if (Curl().url_get(handle, part, &value, 0) != CURLUE_OK || value == nullptr) return {};
    std::string text = value;
    Curl().free(value);
    return text;
  }
};

UrlParts PartsOf(const std::string& url) {
  UrlHandle parsed;
  if (Curl().url_set(parsed.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  std::string host = parsed.Get(CURLUPART_HOST);
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {parsed.Get(CURLUPART_SCHEME), host};
}

int MillisecondsUntil(Clock::time_point moment) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(moment - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

}  // namespace

// What CURLOPT_ACCEPT_ENCODING asks for under the decompression flags: with both, every
// encoding libcurl decodes ("", br too where it has it).
const char* AcceptedEncodings(DWORD flags) {
  const DWORD both = WINHTTP_DECOMPRESSION_FLAG_GZIP | WINHTTP_DECOMPRESSION_FLAG_DEFLATE;
  if ((flags & both) == both) return "";
  return (flags & WINHTTP_DECOMPRESSION_FLAG_GZIP) != 0 ? "gzip" : "deflate";
}

// Read from the network in pieces this small while decoding: a piece is decoded whole before
// the body's buffer can say it is full, and a compression bomb's piece grows a thousandfold.
constexpr long kDecodedReadBytes = 16L * 1024L;
// Idle connections the shared cache keeps, of every host together.
constexpr long kKeptConnections = 64;

HttpTransfer::HttpTransfer(TransferSettings settings) : settings_(std::move(settings)) {
  easy_ = Curl().easy_init();
  multi_ = Curl().multi_init();
  if (easy_ == nullptr) return;

  Curl().easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  Curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);  // a redirect is the response
  if (settings_.Decompression != 0) {
    Curl().easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, AcceptedEncodings(settings_.Decompression));
  } else {
    Curl().easy_setopt(easy_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  }
  Curl().easy_setopt(easy_, CURLOPT_PATH_AS_IS, 1L);
  Curl().easy_setopt(easy_, CURLOPT_NOPROXY, "");  // only the session's proxy list counts, never the environment
  Curl().easy_setopt(easy_, CURLOPT_BUFFERSIZE, settings_.Decompression != 0 ? kDecodedReadBytes : 128L * 1024L);
  if (CURLSH* connections = SharedConnections(); connections != nullptr) {
    Curl().easy_setopt(easy_, CURLOPT_SHARE, connections);
  }
  if (multi_ != nullptr) Curl().multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kKeptConnections);
  Curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
  Curl().easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  Curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
  Curl().easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  Curl().easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &HttpTransfer::OnConnected);
  Curl().easy_setopt(easy_, CURLOPT_PREREQDATA, this);
  Curl().easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::OnProgress);
  Curl().easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  Curl().easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
  Curl().easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
  if (const char* bundle = std::getenv(kCaBundleVariable); bundle != nullptr && *bundle != '\0') {
    Curl().easy_setopt(easy_, CURLOPT_CAINFO, bundle);
  }
  // Over the socket instead of TCP; the host name then only goes into the Host line.
  if (!settings_.ServerSocket.empty()) {
    Curl().easy_setopt(easy_, CURLOPT_ABSTRACT_UNIX_SOCKET, settings_.ServerSocket.c_str());
  }

  const Timeouts& limits = settings_.Limits;
  long connectMs = 0;
  if (limits.ResolveMs > 0 && limits.ConnectMs > 0) connectMs = static_cast<long>(limits.ResolveMs) + limits.ConnectMs;
  else if (limits.ConnectMs > 0) connectMs = limits.ConnectMs;
  if (connectMs > 0) Curl().easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, connectMs);

  UseSessionCookies();
  if (settings_.Proxy.Given) {
    Curl().easy_setopt(easy_, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
    Curl().easy_setopt(easy_, CURLOPT_PROXYUSERNAME, settings_.Proxy.User.c_str());
    Curl().easy_setopt(easy_, CURLOPT_PROXYPASSWORD, settings_.Proxy.Password.c_str());
  }
}

// The engine starts from the session's store; its cookies go back there once the response's
// headers are in (KeepSessionCookies).
void HttpTransfer::UseSessionCookies() {
  if (!settings_.CookiesEnabled) return;
  if (settings_.Cookies) {
    settings_.Cookies->GiveTo(easy_);
  } else {
    Curl().easy_setopt(easy_, CURLOPT_COOKIEFILE, "");
  }
}

void HttpTransfer::KeepSessionCookies() {
  if (settings_.CookiesEnabled && settings_.Cookies) settings_.Cookies->TakeFrom(easy_);
}

HttpTransfer::~HttpTransfer() {
  if (inMulti_) Curl().multi_remove_handle(multi_, easy_);
  if (easy_ != nullptr) Curl().easy_cleanup(easy_);
  if (multi_ != nullptr) Curl().multi_cleanup(multi_);
  Curl().slist_free_all(headerList_);
}

std::size_t HttpTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<HttpTransfer*>(self);
  const std::size_t total = size * count;
  transfer.Touch();
  std::string_view line(data, total);
  // Only the first line of a response is its status line; a header line that merely starts
  // like one ("HTTP/2: x") is a header line.
  if (transfer.expectingStatusLine_ && StartsWithIgnoringCase(line, "HTTP/")) {
    // A new response (after an interim 1xx one): only the last response's block is kept.
    transfer.headerBlock_.clear();
    transfer.headerBytes_ = 0;
    transfer.headersComplete_ = false;
    const std::size_t space = line.find(' ');
    transfer.status_ = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
  }
  transfer.headerBytes_ += total;
  if (transfer.headerBytes_ > kMaxResponseHeaderBytes) {
    transfer.headerOverflow_ = true;
    return 0;  // fails the transfer
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  transfer.expectingStatusLine_ = line.empty();  // a block ends: an interim one, or a proxy's
  transfer.headerBlock_.append(line).append("\r\n");
  // Before the connection is ready, a block is a proxy's answer to CONNECT: kept in case
  // the proxy refuses the tunnel, replaced by the server's response otherwise.
  if (line.empty() && transfer.status_ >= 200 && transfer.connected_) transfer.headersComplete_ = true;
  return total;
}

std::size_t HttpTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<HttpTransfer*>(self);
  const std::size_t total = size * count;
  transfer.Touch();
  if (transfer.Unread() >= kBodyBufferLimit) {
    transfer.paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (transfer.bodyRead_ == transfer.body_.size()) {
    transfer.body_.clear();
    transfer.bodyRead_ = 0;
  } else if (transfer.bodyRead_ >= kBodyBufferLimit) {
    transfer.body_.erase(0, transfer.bodyRead_);
    transfer.bodyRead_ = 0;
  }
  transfer.body_.append(data, total);
  return total;
}

int HttpTransfer::OnConnected(void* self, char*, char*, int, int) {
  static_cast<HttpTransfer*>(self)->connected_ = true;
  return CURL_PREREQFUNC_OK;
}

int HttpTransfer::OnProgress(void* self, long long, long long, long long, long long uploaded) {
  auto& transfer = *static_cast<HttpTransfer*>(self);
  if (uploaded != transfer.uploaded_) {
    transfer.uploaded_ = uploaded;
    transfer.Touch();
  }
  return 0;
}

void HttpTransfer::Configure() {
  Curl().easy_setopt(easy_, CURLOPT_URL, settings_.Url.c_str());
  const std::string proxy = ProxyForScheme(settings_.ProxyList, PartsOf(settings_.Url).Scheme);
  Curl().easy_setopt(easy_, CURLOPT_PROXY, proxy.c_str());  // "" also keeps the environment's proxy out

  // The caller's lines as they stand. The caller's cookies travel in libcurl's own Cookie
  // line, so that the cookie engine's items join them in one line instead of a second one.
  std::vector<std::string> lines;
  for (const std::string& line : settings_.HeaderLines) {
    const std::string_view name = HeaderNameOf(line);
    const std::size_t colon = line.find(':');
    std::string_view value = std::string_view(line).substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (SameHeaderName(name, "Cookie") && !value.empty()) {
      cookieLine_ = value;
      continue;
    }
    // libcurl drops a header given as "Name:" with nothing after it; "Name;" sends it empty.
    lines.push_back(value.empty() ? std::string(name) + ";" : line);
  }
  // libcurl would add these of its own accord; the system stack sends none of them.
  for (const char* own : {"Accept", "Expect", "Content-Type"}) {
    if (!HasHeader(settings_.HeaderLines, own)) lines.push_back(std::string(own) + ":");
  }
  for (const std::string& line : lines) headerList_ = Curl().slist_append(headerList_, line.c_str());
  Curl().easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
  Curl().easy_setopt(easy_, CURLOPT_COOKIE, cookieLine_.empty() ? nullptr : cookieLine_.c_str());

  if (settings_.Server.Given) {
    Curl().easy_setopt(easy_, CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
    Curl().easy_setopt(easy_, CURLOPT_USERNAME, settings_.Server.User.c_str());
    Curl().easy_setopt(easy_, CURLOPT_PASSWORD, settings_.Server.Password.c_str());
  }

  const std::string& verb = settings_.Verb;
  const std::string_view body = settings_.Body;
  if (verb == "HEAD") {
    Curl().easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  } else if (verb == "POST" || !body.empty()) {
    Curl().easy_setopt(easy_, CURLOPT_POST, 1L);
    Curl().easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    Curl().easy_setopt(easy_, CURLOPT_POSTFIELDS, body.data());
    if (verb != "POST") Curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, verb.c_str());
  } else {
    Curl().easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    if (verb != "GET") Curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, verb.c_str());
  }
}

template <typename Done>
void HttpTransfer::Drive(Done done, int idleLimitMs) {
  while (!finished_) {
    int running = 0;
    Curl().multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = Curl().multi_info_read(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) Finish(message->data.result);
    }
    if (done() || finished_) return;
    if (waitLimit_ && Clock::now() >= *waitLimit_) {
      Finish(CURLE_OPERATION_TIMEDOUT);
      return;
    }
    int waitMs = waitLimit_ ? std::min(100, MillisecondsUntil(*waitLimit_) + 1) : 100;
    if (idleLimitMs > 0) {
      const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastActivity_).count();
      if (idle >= idleLimitMs) {
        Finish(CURLE_OPERATION_TIMEDOUT);
        return;
      }
      waitMs = static_cast<int>(std::min<long long>(waitMs, idleLimitMs - idle));
    }
    Curl().multi_poll(multi_, nullptr, 0, waitMs, nullptr);
  }
}

void HttpTransfer::Finish(int result) {
  if (inMulti_) Curl().multi_remove_handle(multi_, easy_);
  inMulti_ = false;
  finished_ = true;
  result_ = result;
}

void HttpTransfer::Resume() {
  if (!paused_ || finished_) return;
  paused_ = false;
  Touch();
  Curl().easy_pause(easy_, CURLPAUSE_CONT);  // may hand over the held-back data at once
}

void HttpTransfer::DropHeaderLine(std::string_view name) {
  std::string kept;
  std::size_t start = 0;
  while (start < headerBlock_.size()) {
    const std::size_t end = headerBlock_.find("\r\n", start);
    const std::string_view line = std::string_view(headerBlock_).substr(start, end - start);
    if (line.empty() || !SameHeaderName(HeaderNameOf(line), name)) kept.append(line).append("\r\n");
    start = end + 2;
  }
  headerBlock_ = std::move(kept);
}

bool HttpTransfer::Send() {
  if (sent_ || easy_ == nullptr || multi_ == nullptr) return false;
  sent_ = true;
  Configure();
  if (Curl().multi_add_handle(multi_, easy_) != CURLM_OK) return false;
  inMulti_ = true;
  Touch();
  // Connecting is bounded by the connect time-out that libcurl enforces.
  Drive([this] { return connected_; }, 0);
  if (!connected_ && status_ >= 400 && headerBlock_.ends_with("\r\n\r\n")) {
    // The proxy refused the tunnel (407 without credentials, say): that answer is the
    // response, as the system stack reports it. libcurl keeps the proxy's body to itself,
    // so the answer goes without the length of a body it does not bring.
    connected_ = headersComplete_ = true;
    result_ = CURLE_OK;
    DropHeaderLine("Content-Length");
  }
  return connected_;
}

bool HttpTransfer::Receive() {
  if (!sent_ || !connected_ || responseReady_) return false;
  if (settings_.ReceiveResponseMs > 0) waitLimit_ = Clock::now() + std::chrono::milliseconds(settings_.ReceiveResponseMs);
  Drive([this] { return headersComplete_; }, settings_.Limits.ReceiveMs);
  waitLimit_.reset();  // the body's reads have their receive time-out only
  KeepSessionCookies();
  responseReady_ = headersComplete_;
  return responseReady_;
}

bool HttpTransfer::QueryDataAvailable(DWORD& count) {
  if (!responseReady_) return false;
  if (Unread() == 0 && !finished_) {
    Resume();
    Drive([this] { return Unread() > 0; }, settings_.Limits.ReceiveMs);
  }
  if (Unread() > 0) {
    count = static_cast<DWORD>(std::min<std::size_t>(Unread(), 0x7FFFFFFF));
  } else {
    count = result_ == CURLE_OK ? 0 : 1;
  }
  return true;
}

bool HttpTransfer::Read(char* buffer, DWORD size, DWORD& read) {
  read = 0;
  if (!responseReady_) return false;
  if (Unread() == 0 && !finished_) {
    Resume();
    Drive([this] { return Unread() > 0; }, settings_.Limits.ReceiveMs);
  }
  if (Unread() == 0) return result_ == CURLE_OK;
  const std::size_t taken = std::min<std::size_t>(size, Unread());
  std::memcpy(buffer, body_.data() + bodyRead_, taken);
  bodyRead_ += taken;
  read = static_cast<DWORD>(taken);
  if (Unread() < kBodyBufferLimit) Resume();
  return true;
}

}  // namespace standin::winhttp

namespace standin::winhttp {

SystemError HttpTransfer::Failure() const {
  FailureContext context;
  context.Host = PartsOf(settings_.Url).Host;
  context.BodyStarted = responseReady_;
  context.HeaderOverflow = headerOverflow_;
  return FailureOfTransfer(easy_, finished_ ? result_ : CURLE_OK, errorBuffer_, context);
}

}  // namespace standin::winhttp
