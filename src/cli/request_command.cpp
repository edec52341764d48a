// velthorn-cli request: one WebRequest with the inputs given as options, and a JSON report of
// every output and of the cause of a failure. Passwords are passed on and never printed.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "runtime/command_line/command_line.h"
#include "cli/argument_text.h"
#include "cli/commands.h"
#include "cli/request_arguments.h"
#include "cli/json_report.h"
#include "http/request_limits.h"
#include "http/web_request.h"

namespace velthorn::cli {

namespace {

// The options' texts in code page 936.
struct RequestTexts {
  Text Url, Data, Headers, User, Password, Proxy, ProxyUser, ProxyPassword;
  std::optional<Text> Cookies;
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

// The body file, written as the body arrives; closed by Close or, on any other way out, with
// this object.
class FileBodySink final : public ResponseBodySink {
 public:
  explicit FileBodySink(std::FILE* file) : file_(file) {}
  ~FileBodySink() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  FileBodySink(const FileBodySink&) = delete;
  FileBodySink& operator=(const FileBodySink&) = delete;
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
    file_ = nullptr;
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
  if (std::optional<int> status = ParseRequestArguments(arguments, options)) return *status;
  RequestTexts texts;
  if (std::optional<std::string> problem = ConvertTexts(options, texts)) {
    return TellUsageError("velthorn-cli request", *problem);
  }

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
  std::string cause;
  const RequestDeadline deadline =
      RequestClock::now() + std::chrono::milliseconds(std::llround(options.MaxTimeSeconds * 1000));
  const Text result = WebRequest({.Url = texts.Url,
                                 .MethodIndex = options.Method,
                                 .PostData = texts.Data,
                                 .RequestCookies = requestCookies ? &*requestCookies : nullptr,
                                 .ResponseCookies = &responseCookies,
                                 .ExtraHeaders = texts.Headers,
                                 .ResponseHeaders = &responseHeaders,
                                 .NoRedirect = options.NoRedirect,
                                 .SiteUser = texts.User,
                                 .SitePassword = texts.Password,
                                 .ProxyAddress = texts.Proxy,
                                 .ProxyUser = texts.ProxyUser,
                                 .ProxyPassword = texts.ProxyPassword,
                                 .TimeoutSeconds = options.TimeoutSeconds,
                                 .RedirectLocation = &redirectLocation,
                                 .StatusText = &statusText,
                                 .ResponseBody = bodyFile ? nullptr : &responseBody,
                                 .BodySink = bodyFile ? &*bodyFile : nullptr,
                                 .Deadline = deadline,
                                 .FailureCause = &cause});
  bool failed = RequestFailed(statusText);
  if (bodyFile && !bodyFile->Close()) {
    failed = true;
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
  return failed ? 1 : 0;
}

}  // namespace velthorn::cli
