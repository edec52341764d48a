// The command line of velthorn-cli request: how its arguments, the files they name and the
// environment become the request's inputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velthorn::cli {

inline constexpr double kDefaultMaxTimeSeconds = 300;

// The request's inputs in UTF-8, each from wherever the user gave it.
struct RequestOptions {
  std::string Url;
  std::int32_t Method = 0;
  std::string Data;
  std::optional<std::string> Cookies;  // given: the stack's own cookie handling stays on
  std::string Headers;                 // lines separated by CR LF
  bool NoRedirect = false;
  std::string User, Password, Proxy, ProxyUser, ProxyPassword;
  std::int32_t TimeoutSeconds = 0;     // 0: the routine's default
  double MaxTimeSeconds = kDefaultMaxTimeSeconds;
  std::optional<std::string> BodyOut;
};

// Reads the arguments into `options`, with the secrets and lines the named files and the
// environment (VELTHORN_PASSWORD, VELTHORN_PROXY_PASSWORD) hold. None: make the request;
// otherwise the exit status to end with, the help or version printed or the problem told.
std::optional<int> ParseRequestArguments(const std::vector<std::string>& arguments, RequestOptions& options);

}  // namespace velthorn::cli
