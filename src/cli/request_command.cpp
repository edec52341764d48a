// velthorn-cli request: one WebRequest with the inputs given as options, and a JSON report of
// every output and of the cause of a failure. Passwords are passed on and never printed.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "cli/argument_text.h"
#include "cli/commands.h"
#include "cli/json_report.h"
#include "http/request_limits.h"
#include "http/web_request.h"

namespace velthorn::cli {

namespace {

constexpr const char* kRequestUsage =
    "usage: velthorn-cli request URL [--method N] [--data TEXT] [--cookies TEXT] [--headers TEXT]\n"
    "                            [--no-redirect] [--user U --password P]\n"
    "                            [--proxy HOST:PORT [--proxy-user U --proxy-password P]]\n"
    "                            [--timeout S] [--max-time S] [--body-out FILE]\n"
    "  --method N      0 GET (default), 1 POST, 2 HEAD, 3 PUT (or the verb's name)\n"
    "  --data TEXT     request body\n"
    "  --cookies TEXT  cookie text to send; the report then shows it brought up to date\n"
    "  --headers TEXT  request header lines (repeat the option, or separate lines by newlines)\n"
    "  --timeout S     seconds for each phase (default 30)\n"
    "  --max-time S    seconds for the whole request, redirects included (default 300)\n"
    "  --body-out FILE write the raw response body to FILE as it arrives; result_text is then left out\n"
    "Prints JSON: status, error, result_text, response_headers, response_cookies, request_cookies,\n"
    "redirect_location, body_size. Exit status 0 for a complete response; 1 when the request failed,\n"
    "the body broke off or the output could not be written (status and error tell why); 2 on a usage error.\n";

constexpr double kDefaultMaxTimeSeconds = 300;
constexpr double kLongestMaxTimeSeconds = 1e7;

struct RequestOptions {
  std::string Url;
  std::int32_t Method = 0;
  std::string Data;
  std::optional<std::string> Cookies;
  std::string Headers;
  bool NoRedirect = false;
  std::string User, Password, Proxy, ProxyUser, ProxyPassword;
  std::int32_t TimeoutSeconds = 0;
  double MaxTimeSeconds = kDefaultMaxTimeSeconds;
  std::optional<std::string> BodyOut;
};

// The options' texts in code page 936.
struct RequestTexts {
  Text Url, Data, Headers, User, Password, Proxy, ProxyUser, ProxyPassword;
  std::optional<Text> Cookies;
};

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "velthorn-cli request: %s\n%s", problem.c_str(), kRequestUsage);
  return 2;
}

std::optional<std::int32_t> ParseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseMethod(const std::string& text) {
  static const std::map<std::string, std::int32_t> verbs = {{"GET", 0}, {"POST", 1}, {"HEAD", 2}, {"PUT", 3}};
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (auto verb = verbs.find(upper); verb != verbs.end()) return verb->second;
  const std::optional<std::int32_t> number = ParseInteger(text);
  if (!number || *number < 0 || *number > 3) return std::nullopt;
  return number;
}

std::optional<double> ParseSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value) || value <= 0 || value > kLongestMaxTimeSeconds) return std::nullopt;
  return value;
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
                       name == "--headers" || name == "--timeout" || name == "--max-time" || name == "--body-out";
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
    } else if (name == "--max-time") {
      const auto seconds = ParseSeconds(value);
      if (!seconds) return "--max-time takes a number of seconds above 0";
      options.MaxTimeSeconds = *seconds;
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

// Every text in code page 936; a usage problem when one holds a character the code page lacks
// (it would have become '?' and sent another request than the one asked for).
std::optional<std::string> ConvertTexts(const RequestOptions& options, RequestTexts& texts) {
  const std::pair<const std::string*, Text*> fields[] = {
      {&options.Url, &texts.Url},           {&options.Data, &texts.Data},
      {&options.Headers, &texts.Headers},   {&options.User, &texts.User},
      {&options.Password, &texts.Password}, {&options.Proxy, &texts.Proxy},
      {&options.ProxyUser, &texts.ProxyUser}, {&options.ProxyPassword, &texts.ProxyPassword},
  };
  const char* const names[] = {"the URL",  "--data",  "--headers",    "--user",
                               "--password", "--proxy", "--proxy-user", "--proxy-password"};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    std::optional<Text> text = TextFromArgument(*fields[i].first);
    if (!text) return std::string(names[i]) + " holds a character that code page 936 cannot represent";
    *fields[i].second = std::move(*text);
  }
  if (options.Cookies) {
    texts.Cookies = TextFromArgument(*options.Cookies);
    if (!texts.Cookies) return "--cookies holds a character that code page 936 cannot represent";
  }
  return std::nullopt;
}

// The body file, written as the body arrives.
class FileBodySink final : public ResponseBodySink {
 public:
  explicit FileBodySink(std::FILE* file) : file_(file) {}
  bool Take(std::string_view bytes) override {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      error_ = std::strerror(errno);
      return false;
    }
    size_ += bytes.size();
    return true;
  }
  // Closes the file; false (with the reason) when a write or the close failed.
  bool Close() {
    const bool closed = std::fclose(file_) == 0;
    if (!closed && error_.empty()) error_ = std::strerror(errno);
    return error_.empty();
  }
  std::size_t Size() const { return size_; }
  const std::string& Error() const { return error_; }

 private:
  std::FILE* file_;
  std::size_t size_ = 0;
  std::string error_;
};

// The name arrives in UTF-8 on every platform (on Windows a plain name would be read in the
// machine's ANSI code page).
std::FILE* OpenForWriting(const std::string& name) {
#ifdef _WIN32
  const std::u8string utf8(name.begin(), name.end());
  return _wfopen(std::filesystem::path(utf8).c_str(), L"wb");
#else
  return std::fopen(name.c_str(), "wb");
#endif
}

}  // namespace

int RunRequestCommand(const Arguments& arguments) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::fputs(kRequestUsage, stdout);
    return 0;
  }
  RequestOptions options;
  if (std::optional<std::string> problem = ParseOptions(arguments, options)) return UsageError(*problem);
  RequestTexts texts;
  if (std::optional<std::string> problem = ConvertTexts(options, texts)) return UsageError(*problem);

  std::optional<FileBodySink> bodyFile;
  if (options.BodyOut) {
    std::FILE* file = OpenForWriting(*options.BodyOut);
    if (file == nullptr) {
      std::fprintf(stderr, "velthorn-cli request: cannot write %s: %s\n", options.BodyOut->c_str(),
                   std::strerror(errno));
      return 1;
    }
    bodyFile.emplace(file);
  }

  Text responseCookies, responseHeaders, redirectLocation, statusText;
  ByteBuffer responseBody;
  std::optional<Text> requestCookies = texts.Cookies;
  Text result;
  std::string cause;
  {
    const ScopedRequestDeadline deadline(std::chrono::milliseconds(std::llround(options.MaxTimeSeconds * 1000)));
    result = WebRequest(texts.Url, options.Method, texts.Data, requestCookies ? &*requestCookies : nullptr,
                        &responseCookies, texts.Headers, &responseHeaders, options.NoRedirect, texts.User,
                        texts.Password, texts.Proxy, texts.ProxyUser, texts.ProxyPassword, options.TimeoutSeconds,
                        &redirectLocation, &statusText, bodyFile ? nullptr : &responseBody,
                        bodyFile ? &*bodyFile : nullptr);
    cause = LastRequestErrorCause();
  }
  if (bodyFile && !bodyFile->Close()) {
    cause = "cannot write " + *options.BodyOut + ": " + bodyFile->Error();
    std::fprintf(stderr, "velthorn-cli request: %s\n", cause.c_str());
  }

  JsonReportWriter report(stdout);
  report.Text("status", statusText);
  if (cause.empty()) {
    report.Null("error");
  } else {
    report.Utf8("error", cause);
  }
  if (!bodyFile) report.Text("result_text", result);
  report.Text("response_headers", responseHeaders);
  report.Text("response_cookies", responseCookies);
  if (requestCookies) {
    report.Text("request_cookies", *requestCookies);
  } else {
    report.Null("request_cookies");
  }
  report.Text("redirect_location", redirectLocation);
  report.Number("body_size", bodyFile ? bodyFile->Size() : responseBody.size());
  if (!report.Finish()) {
    std::fprintf(stderr, "velthorn-cli request: cannot write the report: %s\n", report.Error().c_str());
    std::clearerr(stdout);  // told here, with its reason
    return 1;
  }
  return cause.empty() ? 0 : 1;
}

}  // namespace velthorn::cli
