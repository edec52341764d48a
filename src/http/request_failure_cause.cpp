// The codes are WinHTTP's (WinINet shares them): the stand-in sets the same ones, and adds
// its own account where it knows more than the code.
#include "http/request_failure_cause.h"

#include "winapi/win_types.h"
#include "winapi/response_header_limit.h"

namespace velthorn {

namespace {

const char* PhaseWords(RequestPhase phase) {
  switch (phase) {
    case RequestPhase::Connecting: return "connecting";
    case RequestPhase::WaitingForHeaders: return "waiting for the headers";
    case RequestPhase::ReadingBody: return "reading the body";
  }
  return "";
}

}  // namespace

std::string TimeoutCause(RequestPhase phase) { return std::string("time-out while ") + PhaseWords(phase); }

std::string DeadlineCause(RequestPhase phase) {
  return std::string("total time limit reached while ") + PhaseWords(phase);
}

std::string BodyLimitCause() {
  return "body limit (" + std::to_string(kMaxResponseBodyBytes >> 20) + " MiB) reached";
}

std::string StackFailureCause(const SystemError& error, RequestPhase phase, const std::string& host) {
  if (error.Code == ERROR_WINHTTP_TIMEOUT) return TimeoutCause(phase);
  if (!error.Detail.empty()) return error.Detail;
  switch (error.Code) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "host not found: " + host;
    case ERROR_WINHTTP_CANNOT_CONNECT: return "cannot connect to " + host + " (connection refused or unreachable)";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return phase == RequestPhase::ReadingBody ? "body broke off" : "connection broke off";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "malformed response";
    case ERROR_WINHTTP_REDIRECT_FAILED: return "redirect failed";
    case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW: return standin::winhttp::HeaderOverflowDetail();
    case ERROR_WINHTTP_OPERATION_CANCELLED: return "cancelled";
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: return "certificate not trusted: expired or not yet valid";
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: return "certificate not trusted: issued for another name than " + host;
    case ERROR_WINHTTP_SECURE_INVALID_CA: return "certificate not trusted: unknown certificate authority";
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED: return "certificate not trusted: revocation could not be checked";
    case ERROR_WINHTTP_SECURE_CERT_REVOKED: return "certificate not trusted: revoked";
    case ERROR_WINHTTP_SECURE_INVALID_CERT: return "certificate not trusted: invalid certificate";
    case ERROR_WINHTTP_SECURE_FAILURE: return "certificate not trusted: " + host;
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return "TLS handshake failed";
    case ERROR_WINHTTP_INTERNAL_ERROR: return "internal error of the HTTP stack";
    default: return "HTTP stack error " + std::to_string(error.Code);
  }
}

std::string FailedCallCause(const SystemError& error, RequestPhase phase, const std::string& host,
                            const RequestDeadline& deadline) {
  if (error.Code == ERROR_WINHTTP_TIMEOUT && DeadlineEndedTheWait(deadline)) return DeadlineCause(phase);
  return StackFailureCause(error, phase, host);
}

}  // namespace velthorn
