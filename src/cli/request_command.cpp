// velthorn-cli request: one WebRequest with the inputs given as options, and a JSON report of
// every output and of the cause of a failure. Passwords are passed on and never printed.
#include <cctype>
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

#include "app/command_line/command_line.h"
#include "app/command_line/option_checks.h"
#include "cli/argument_text.h"
#include "cli/commands.h"
#include "cli/json_report.h"
#include "http/request_limits.h"
#include "http/web_request.h"

namespace velthorn::cli {

namespace {

constexpr double kDefaultMaxTimeSeconds = 300;
constexpr double kLongestMaxTimeSeconds = 1e7;
// The time-out of a phase in milliseconds fits the stack's int.
constexpr std::int64_t kLongestTimeoutSeconds = INT32_MAX / 1000;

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

// --method's value as the routine's number: 0 to 3, or the verb's name in any letter case.
CLI::Validator MethodNumber() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        static const std::map<std::string, std::string> verbs = {{"GET", "0"}, {"POST", "1"}, {"HEAD", "2"}, {"PUT", "3"}};
        std::string upper = value;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (const auto verb = verbs.find(upper); verb != verbs.end()) value = verb->second;
        if (value.size() == 1 && value[0] >= '0' && value[0] <= '3') return {};
        return "takes 0 to 3 or GET, POST, HEAD, PUT, not '" + value + "'";
      },
      "");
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

// The command line of the command, read into `options`.
class RequestCommandLine {
 public:
  explicit RequestCommandLine(RequestOptions& options)
      : commandLine_("velthorn-cli request",
                     "Performs one request through the tool's own HTTP client, exactly as the window's buttons do, "
                     "and prints JSON: status, error, result_text, response_headers, response_cookies, "
                     "request_cookies, redirect_location, body_size. Texts are UTF-8 on the command line and code "
                     "page 936 on the wire.",
                     "Exit status: 0 for a complete response; 1 when the request failed, the body broke off or the "
                     "output could not be written (status and error tell why); 2 on a usage error.") {
    CLI::App& app = commandLine_.Options();
    app.add_option("--method", options.Method, "0 GET (default), 1 POST, 2 HEAD, 3 PUT (or the verb's name)")
        ->type_name("N")
        ->transform(MethodNumber());
    app.add_option("--data", options.Data, "the request body")->type_name("TEXT");
    app.add_option("--cookies", options.Cookies, "cookie text to send; the report then shows it brought up to date")
        ->type_name("TEXT");
    app.add_option_function<std::vector<std::string>>(
           "--headers",
           [&options](const std::vector<std::string>& lines) {
             for (const std::string& text : lines) AddHeaderLines(options.Headers, text);
           },
           "request header lines (repeat the option, or separate lines by newlines)")
        ->type_name("TEXT")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    app.add_flag("--no-redirect", options.NoRedirect, "follow no redirect");
    app.add_option("--user", options.User, "the server's user name, sent with --password")->type_name("U");
    app.add_option("--password", options.Password, "the server's password")->type_name("P");
    app.add_option("--proxy", options.Proxy, "the proxy to go through")->type_name("HOST:PORT");
    app.add_option("--proxy-user", options.ProxyUser, "the proxy's user name, sent with --proxy-password")
        ->type_name("U");
    app.add_option("--proxy-password", options.ProxyPassword, "the proxy's password")->type_name("P");
    app.add_option("--timeout", options.TimeoutSeconds, "seconds for each phase (default 30)")
        ->type_name("S")
        ->check(WholeNumber(1, kLongestTimeoutSeconds, "seconds"));
    app.add_option("--max-time", options.MaxTimeSeconds,
                   "seconds for the whole request, redirects included (default 300)")
        ->type_name("S")
        ->check(DecimalNumber(0.001, kLongestMaxTimeSeconds, "seconds"));
    app.add_option("--body-out", options.BodyOut,
                   "write the raw response body to FILE as it arrives; result_text is then left out")
        ->type_name("FILE");
    app.add_option("url", options.Url, "the address to request")->type_name("URL")->required();
  }

  // None to go on; else the status to end with.
  std::optional<int> Parse(const Arguments& arguments, const RequestOptions& options) {
    if (std::optional<int> status = commandLine_.Parse(arguments)) return status;
    if (options.User.empty() != options.Password.empty()) return UsageError("--user and --password go together");
    if (options.ProxyUser.empty() != options.ProxyPassword.empty()) {
      return UsageError("--proxy-user and --proxy-password go together");
    }
    if (!options.ProxyUser.empty() && options.Proxy.empty()) return UsageError("--proxy-user needs --proxy");
    return std::nullopt;
  }

  int UsageError(const std::string& problem) const { return commandLine_.UsageError(problem); }

 private:
  CommandLine commandLine_;
};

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
  RequestOptions options;
  RequestCommandLine commandLine(options);
  if (std::optional<int> status = commandLine.Parse(arguments, options)) return *status;
  RequestTexts texts;
  if (std::optional<std::string> problem = ConvertTexts(options, texts)) return commandLine.UsageError(*problem);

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
