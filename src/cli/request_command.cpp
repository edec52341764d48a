// velthorn-cli request: one WebRequest with the inputs given as options, and a JSON report of
// every output. Passwords are passed on and never printed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "http/web_request.h"
#include "text/utf8.h"

namespace velthorn::cli {

namespace {

constexpr const char* kRequestUsage =
    "usage: velthorn-cli request URL [--method N] [--data TEXT] [--cookies TEXT] [--headers TEXT]\n"
    "                            [--no-redirect] [--user U --password P]\n"
    "                            [--proxy HOST:PORT [--proxy-user U --proxy-password P]]\n"
    "                            [--timeout S] [--body-out FILE]\n"
    "  --method N      0 GET (default), 1 POST, 2 HEAD, 3 PUT (or the verb's name)\n"
    "  --data TEXT     request body\n"
    "  --cookies TEXT  cookie text to send; the report then shows it brought up to date\n"
    "  --headers TEXT  request header lines (repeat the option, or separate lines by newlines)\n"
    "  --timeout S     seconds for each phase (default 30)\n"
    "  --body-out FILE write the raw response body to FILE; result_text is then left out\n"
    "Prints JSON: status, result_text, response_headers, response_cookies, request_cookies,\n"
    "redirect_location, body_size. Exit status 1 when the request failed, 2 on a usage error.\n";

struct RequestOptions {
  std::string Url;
  std::int32_t Method = 0;
  std::string Data;
  std::optional<std::string> Cookies;
  std::string Headers;
  bool NoRedirect = false;
  std::string User, Password, Proxy, ProxyUser, ProxyPassword;
  std::int32_t TimeoutSeconds = 0;
  std::optional<std::string> BodyOut;
};

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "velthorn-cli request: %s\n%s", problem.c_str(), kRequestUsage);
  return 2;
}

std::optional<std::int32_t> ParseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseMethod(const std::string& text) {
  static const std::map<std::string, std::int32_t> verbs = {{"GET", 0}, {"POST", 1}, {"HEAD", 2}, {"PUT", 3}};
  if (auto verb = verbs.find(text); verb != verbs.end()) return verb->second;
  return ParseInteger(text);
}

// Header lines arrive separated by newlines or as repeated options; WinHTTP wants CR LF.
void AddHeaderLines(std::string& headers, const std::string& text) {
  std::string lines;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') lines += "\r\n";
    else lines += c;
  }
  while (lines.size() >= 2 && lines.compare(lines.size() - 2, 2, "\r\n") == 0) lines.resize(lines.size() - 2);
  if (lines.empty()) return;
  headers += headers.empty() ? lines : "\r\n" + lines;
}

// The options that take a text as it stands.
const std::map<std::string, std::string RequestOptions::*>& TextOptions() {
  static const std::map<std::string, std::string RequestOptions::*> options = {
      {"--data", &RequestOptions::Data},
      {"--user", &RequestOptions::User},
      {"--password", &RequestOptions::Password},
      {"--proxy", &RequestOptions::Proxy},
      {"--proxy-user", &RequestOptions::ProxyUser},
      {"--proxy-password", &RequestOptions::ProxyPassword},
  };
  return options;
}

// Reads the options; a usage problem is returned as its message.
std::optional<std::string> ParseOptions(const Arguments& arguments, RequestOptions& options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    if (name == "--no-redirect") {
      options.NoRedirect = true;
      continue;
    }
    if (name.rfind("--", 0) != 0) {
      if (!options.Url.empty()) return "more than one URL given";
      options.Url = name;
      continue;
    }
    const auto textOption = TextOptions().find(name);
    const bool known = textOption != TextOptions().end() || name == "--method" || name == "--cookies" ||
                       name == "--headers" || name == "--timeout" || name == "--body-out";
    if (!known) return "unknown option " + name;
    if (i + 1 >= arguments.size()) return name + " needs a value";
    const std::string& value = arguments[++i];
    if (textOption != TextOptions().end()) {
      options.*(textOption->second) = value;
    } else if (name == "--method") {
      const auto method = ParseMethod(value);
      if (!method) return "--method takes 0 to 3 or GET, POST, HEAD, PUT";
      options.Method = *method;
    } else if (name == "--timeout") {
      const auto seconds = ParseInteger(value);
      if (!seconds) return "--timeout takes a whole number of seconds";
      options.TimeoutSeconds = *seconds;
    } else if (name == "--cookies") {
      options.Cookies = value;
    } else if (name == "--headers") {
      AddHeaderLines(options.Headers, value);
    } else {
      options.BodyOut = value;
    }
  }
  if (options.Url.empty()) return "no URL given";
  if (options.User.empty() != options.Password.empty()) return "--user and --password go together";
  if (options.ProxyUser.empty() != options.ProxyPassword.empty()) {
    return "--proxy-user and --proxy-password go together";
  }
  if (!options.ProxyUser.empty() && options.Proxy.empty()) return "--proxy-user needs --proxy";
  return std::nullopt;
}

}  // namespace

int RunRequestCommand(const Arguments& arguments) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::fputs(kRequestUsage, stdout);
    return 0;
  }
  RequestOptions options;
  if (std::optional<std::string> problem = ParseOptions(arguments, options)) return UsageError(*problem);

  std::optional<Text> requestCookies;
  if (options.Cookies) requestCookies = TextFromUtf8(*options.Cookies);
  Text responseCookies, responseHeaders, redirectLocation, statusText;
  ByteBuffer responseBody;
  const Text result = WebRequest(
      TextFromUtf8(options.Url), options.Method, TextFromUtf8(options.Data),
      requestCookies ? &*requestCookies : nullptr, &responseCookies, TextFromUtf8(options.Headers),
      &responseHeaders, options.NoRedirect, TextFromUtf8(options.User), TextFromUtf8(options.Password),
      TextFromUtf8(options.Proxy), TextFromUtf8(options.ProxyUser), TextFromUtf8(options.ProxyPassword),
      options.TimeoutSeconds, &redirectLocation, &statusText, &responseBody);

  nlohmann::ordered_json report;
  report["status"] = TextToUtf8(statusText);
  if (!options.BodyOut) report["result_text"] = TextToUtf8(result);
  report["response_headers"] = TextToUtf8(responseHeaders);
  report["response_cookies"] = TextToUtf8(responseCookies);
  report["request_cookies"] = requestCookies ? nlohmann::ordered_json(TextToUtf8(*requestCookies)) : nullptr;
  report["redirect_location"] = TextToUtf8(redirectLocation);
  report["body_size"] = responseBody.size();

  if (options.BodyOut) {
    std::ofstream out(*options.BodyOut, std::ios::binary | std::ios::trunc);
    out.write(responseBody.data(), static_cast<std::streamsize>(responseBody.size()));
    if (!out) {
      std::fprintf(stderr, "velthorn-cli request: cannot write %s\n", options.BodyOut->c_str());
      return 1;
    }
  }
  const std::string json = report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fwrite(json.data(), 1, json.size(), stdout);
  std::fputc('\n', stdout);
  // The header text is written only when a response arrived.
  return responseHeaders.empty() ? 1 : 0;
}

}  // namespace velthorn::cli
