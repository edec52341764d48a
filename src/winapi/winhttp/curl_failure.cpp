// libcurl's messages are kept where they say more than a code could ("transfer closed with
// 990 bytes remaining to read"); the prefixes that only repeat the kind of failure are cut.
#include "winapi/winhttp/curl_failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "winapi/winhttp/curl_library.h"
#include "winapi/response_header_limit.h"
#include "winapi/winhttp/winhttp_standin.h"

namespace standin::winhttp {

namespace {

// Cuts at most one prefix, the first in the list that matches; a text that starts with none of
// them comes back whole.
std::string WithoutPrefix(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes) {
    if (text.substr(0, prefix.size()) == prefix) return std::string(text.substr(prefix.size()));
  }
  return std::string(text);
}

// Looks at the path again at the time of the failure to tell a missing file from one that exists
// but could not be used. An unset and an empty variable are treated alike, since neither gives a
// path to name.
std::string CaBundleProblem() {
  const char* bundle = std::getenv(kCaBundleVariable);
  const std::string path = bundle == nullptr ? "" : bundle;
  struct stat status {};
  if (path.empty()) return "CA bundle unreadable";
  if (::stat(path.c_str(), &status) != 0) return "CA bundle file missing: " + path;
  return "CA bundle file unreadable: " + path;
}

}  // namespace

// Turns a curl result into the WinHTTP error code the caller expects, plus a detail in words.
// `easy` may be null; it is needed only to ask for the system error behind a failed connection.
SystemError FailureOfTransfer(CURL* easy, int curlCode, const char* errorBuffer, const FailureContext& context) {
  const std::string message =
      errorBuffer != nullptr && *errorBuffer != '\0' ? errorBuffer : Curl().easy_strerror(static_cast<CURLcode>(curlCode));
  const std::string brokeOff = context.BodyStarted ? "body broke off: " : "connection broke off: ";
  switch (curlCode) {
    case CURLE_OK:
      // No curl error, yet the caller is asking about a failure: the transfer ended without a
      // usable response.
      return {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "no complete response"};
    case CURLE_URL_MALFORMAT:
      return {ERROR_WINHTTP_INVALID_URL, "address not understood"};  // as WinHttpCrackUrl's refusal
    case CURLE_COULDNT_RESOLVE_HOST:
      return {ERROR_WINHTTP_NAME_NOT_RESOLVED, "host not found: " + context.Host};
    case CURLE_COULDNT_RESOLVE_PROXY:
      return {ERROR_WINHTTP_NAME_NOT_RESOLVED, "proxy not found: " + message};
    case CURLE_COULDNT_CONNECT: {
      long osError = 0;
      // osError stays 0 without a handle or a recorded error, and the detail below then falls back
      // to curl's message.
      if (easy != nullptr) Curl().easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
      if (osError == ECONNREFUSED) return {ERROR_WINHTTP_CANNOT_CONNECT, "connection refused"};
      return {ERROR_WINHTTP_CANNOT_CONNECT,
              "cannot connect: " + (osError != 0 ? std::string(std::strerror(static_cast<int>(osError))) : message)};
    }
    case CURLE_OPERATION_TIMEDOUT:
      return {ERROR_WINHTTP_TIMEOUT, {}};  // the caller knows which wait it was
    case CURLE_PEER_FAILED_VERIFICATION:
      return {ERROR_WINHTTP_SECURE_FAILURE,
              "certificate not trusted: " + WithoutPrefix(message, {"SSL certificate problem: ", "SSL: "})};
    case CURLE_SSL_CACERT_BADFILE:
      return {ERROR_WINHTTP_SECURE_FAILURE, CaBundleProblem()};
    case CURLE_SSL_CONNECT_ERROR:
      return {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, "TLS handshake failed: " + message};
    case CURLE_GOT_NOTHING:
      return {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "no response: the server closed the connection"};
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
      return {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "malformed response: " + message};
    case CURLE_WRITE_ERROR:
      // libcurl gives this code when a callback does not accept the data it was handed, so the
      // context has to tell a header block stopped at the limit from other write failures.
      if (context.HeaderOverflow) return {ERROR_WINHTTP_HEADER_SIZE_OVERFLOW, HeaderOverflowDetail()};
      return {ERROR_WINHTTP_CONNECTION_ERROR, brokeOff + message};
    case CURLE_OUT_OF_MEMORY:
      // Before the body has started, this code is reported as a header block that grew too large;
      // afterwards it counts as a broken transfer.
      if (!context.BodyStarted) return {ERROR_WINHTTP_HEADER_SIZE_OVERFLOW, HeaderOverflowDetail()};
      return {ERROR_WINHTTP_CONNECTION_ERROR, brokeOff + message};
    case CURLE_RECV_ERROR:
      // The code alone does not tell a damaged chunk from a lost connection, so the choice depends
      // on the word "chunked" in the message.
      if (message.find("chunked") != std::string::npos) return {ERROR_WINHTTP_CONNECTION_ERROR, "bad chunked encoding: " + message};
      return {ERROR_WINHTTP_CONNECTION_ERROR, brokeOff + message};
    default:
      // Codes without a case of their own keep curl's message, prefixed by how far the response
      // had come.
      return {ERROR_WINHTTP_CONNECTION_ERROR, brokeOff + message};
  }
}

}  // namespace standin::winhttp
