// One request of the WinHTTP stand-in carried out by libcurl's multi interface: connect at
// send, the response's headers at receive, then the body through a bounded buffer that the
// caller drains. A redirect is a response like any other: the stand-in follows none, the
// tool's own follower does, hop by hop (the product always switches the stack's off). The
// connection comes from the process's shared cache and goes back there, kept alive.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "winapi/last_error.h"

#include "winapi/win_types.h"
#include "winapi/response_header_limit.h"
#include "winapi/winhttp/session_cookies.h"
#include "winapi/winhttp/winhttp_handles.h"

#ifndef _WIN32
typedef void CURL;
typedef void CURLM;
struct curl_slist;

namespace standin::winhttp {

struct Credentials {
  bool Given = false;
  std::string User;
  std::string Password;
};

struct TransferSettings {
  std::string Verb;
  std::string Url;                       // absolute
  std::vector<std::string> HeaderLines;  // "Name: value", as the caller added them
  std::string Body;
  std::string ProxyList;  // the session's named proxy list; empty: direct
  Credentials Server;
  Credentials Proxy;
  Timeouts Limits;
  int ReceiveResponseMs = 0;  // the whole wait for the final headers; 0: no such limit
  std::shared_ptr<SessionCookies> Cookies;  // the session's; used while cookies are enabled
  bool CookiesEnabled = true;
  // WINHTTP_DECOMPRESSION_FLAG_GZIP and _DEFLATE: the encodings asked for and decoded, so
  // that the body reads as the page it encodes; 0: the body as it was sent.
  DWORD Decompression = 0;
  // An abstract Unix socket that every connection goes to, whatever host the address names
  // (the session's; see ConnectSessionToServerSocket); empty: the network.
  std::string ServerSocket;
};

// The body waits in the network when this much is buffered and not yet read.
inline constexpr std::size_t kBodyBufferLimit = 256 * 1024;

class HttpTransfer {
 public:
  explicit HttpTransfer(TransferSettings settings);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Connects (name resolution, TCP, TLS, proxy tunnel); false when that fails.
  bool Send();
  // Waits for the response's header block; false on a closed connection, a malformed or
  // oversized response or a time-out.
  bool Receive();
  // Bytes that have arrived and wait to be read; 0 at the end of the body. A body that broke
  // off reports 1 so that the read which follows fails.
  bool QueryDataAvailable(DWORD& count);
  // Takes up to size bytes; fails when the body broke off before its end.
  bool Read(char* buffer, DWORD size, DWORD& read);

  // Later waits (the body's reads) use the new receive time-out.
  void SetReceiveTimeout(int milliseconds) { settings_.Limits.ReceiveMs = milliseconds; }
  // The whole wait for the response's headers (0: no limit), for a Receive to come.
  void SetReceiveResponseTimeout(int milliseconds) { settings_.ReceiveResponseMs = milliseconds; }

  bool HasResponse() const { return responseReady_; }
  // Why the last Send, Receive or Read failed, as the system stack would report it.
  SystemError Failure() const;
  // Status line and header lines of the response, each ended by CR LF, then CR LF.
  const std::string& RawHeaders() const { return headerBlock_; }

 private:
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static int OnConnected(void* self, char*, char*, int, int);
  static int OnProgress(void* self, long long, long long, long long, long long uploaded);

  void Configure();
  template <typename Done>
  void Drive(Done done, int idleLimitMs);
  void UseSessionCookies();
  void KeepSessionCookies();
  void Finish(int result);
  void Resume();
  void DropHeaderLine(std::string_view name);
  std::size_t Unread() const { return body_.size() - bodyRead_; }
  void Touch() { lastActivity_ = std::chrono::steady_clock::now(); }

  TransferSettings settings_;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  curl_slist* headerList_ = nullptr;
  std::string cookieLine_;  // the caller's cookies, sent in libcurl's Cookie line
  bool inMulti_ = false;
  char errorBuffer_[256] = {};  // CURL_ERROR_SIZE
  std::optional<std::chrono::steady_clock::time_point> waitLimit_;  // no wait goes beyond it

  bool sent_ = false;
  bool connected_ = false;
  bool finished_ = false;
  int result_ = 0;  // CURLcode of the finished hop
  bool responseReady_ = false;

  long status_ = 0;
  bool headersComplete_ = false;
  bool expectingStatusLine_ = true;  // the next header line opens a response
  bool headerOverflow_ = false;
  std::size_t headerBytes_ = 0;
  std::string headerBlock_;

  std::string body_;
  std::size_t bodyRead_ = 0;
  bool paused_ = false;
  long long uploaded_ = 0;
  std::chrono::steady_clock::time_point lastActivity_;
};

}  // namespace standin::winhttp
#endif
