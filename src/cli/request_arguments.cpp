// Each option is added once below, with its check and its line of help. Secrets may come from
// files and the environment, where other users of the machine cannot read them as they can
// read every process's arguments.
#include "cli/request_arguments.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "runtime/command_line/command_line.h"
#include "runtime/command_line/option_checks.h"
#include "cli/input_file.h"
#include "cli/secret_input.h"
#include "http/request_address.h"
#include "watch/cookie_file.h"
#include "watch/watch_cookies.h"

namespace velthorn::cli {

namespace {

constexpr double kLongestMaxTimeSeconds = 1e7;
// The time-out of a phase in milliseconds fits the stack's int.
constexpr std::int64_t kLongestTimeoutSeconds = INT32_MAX / 1000;
constexpr std::size_t kCookieFileBytes = watch::kMaxCookieFileBytes;

constexpr const char* kVisible = " (visible to other users of the machine, as every argument is";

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

// The files named by the options, read after the arguments; a problem names the option.
struct NamedFiles {
  std::string PasswordFile, ProxyPasswordFile, CookiesFile, HeadersFile;
};

// Reads what the files hold into the options; false with the problem told.
bool TakeFiles(const NamedFiles& files, RequestOptions& options, std::string& problem) {
  if (!files.PasswordFile.empty() &&
      !ReadPasswordFile("--password-file", files.PasswordFile, options.Password, problem)) {
    return false;
  }
  if (!files.ProxyPasswordFile.empty() &&
      !ReadPasswordFile("--proxy-password-file", files.ProxyPasswordFile, options.ProxyPassword, problem)) {
    return false;
  }
  if (!files.HeadersFile.empty()) {
    std::string text;
    if (!ReadNamedFile("--headers-file", files.HeadersFile, kSmallFileBytes, text, problem)) return false;
    std::string lines;
    AddHeaderLines(lines, text);
    AddHeaderLines(lines, options.Headers);
    options.Headers = lines;
  }
  if (!files.CookiesFile.empty()) {
    std::string bytes;
    if (!ReadNamedFile("--cookies-file", files.CookiesFile, kCookieFileBytes, bytes, problem)) return false;
    std::string reason;
    const std::optional<watch::CookieFile> cookies = watch::ParseCookieFile(bytes, reason);
    if (!cookies) {
      problem = "cannot read --cookies-file '" + files.CookiesFile + "': " + reason;
      return false;
    }
    options.Cookies = watch::CookieLineFor(*cookies, options.Url, static_cast<std::int64_t>(std::time(nullptr)));
  }
  return true;
}

}  // namespace

std::optional<int> ParseRequestArguments(const std::vector<std::string>& arguments, RequestOptions& options) {
  CommandLine commandLine(
      "velthorn-cli request",
      "Performs one request through the tool's own HTTP client, exactly as the window's buttons do, and prints "
      "JSON: status, error, result_text, response_headers, response_cookies, request_cookies, redirect_location, "
      "body_size. Texts are UTF-8 on the command line and in files, code page 936 on the wire. Passwords are "
      "passed on and never printed; give them in a file or in VELTHORN_PASSWORD and VELTHORN_PROXY_PASSWORD "
      "rather than as arguments, which every user of the machine can see (ps).",
      "Exit status: 0 for a complete response; 1 when the request failed, the body broke off or the output could "
      "not be written (status and error tell why); 2 on a usage error or a file that cannot be read.");
  CLI::App& app = commandLine.Options();
  NamedFiles files;
  app.add_option("--method", options.Method, "0 GET (default), 1 POST, 2 HEAD, 3 PUT (or the verb's name)")
      ->type_name("N")
      ->transform(MethodNumber());
  app.add_option("--data", options.Data, "the request body")->type_name("TEXT");
  CLI::Option* cookies =
      app.add_option("--cookies", options.Cookies, "cookie text to send; the report then shows it brought up to date" +
                                                        std::string(kVisible) + "; prefer --cookies-file)")
          ->type_name("TEXT");
  app.add_option("--cookies-file", files.CookiesFile,
                 "the cookies to send from a browser's cookies.txt (those of URL's host and path, not expired) or "
                 "from a file of one Cookie: line; - reads standard input")
      ->type_name("FILE")
      ->excludes(cookies);
  app.add_option_function<std::vector<std::string>>(
         "--headers",
         [&options](const std::vector<std::string>& lines) {
           for (const std::string& text : lines) AddHeaderLines(options.Headers, text);
         },
         "request header lines, the option repeated or lines separated by newlines" + std::string(kVisible) +
             "; prefer --headers-file)")
      ->type_name("TEXT")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false);
  app.add_option("--headers-file", files.HeadersFile,
                 "request header lines from FILE, one a line, before those of --headers; - reads standard input")
      ->type_name("FILE");
  app.add_flag("--no-redirect", options.NoRedirect, "follow no redirect");
  app.add_option("--user", options.User, "the server's user name")->type_name("U");
  CLI::Option* password =
      app.add_option("--password", options.Password,
                     "the server's password" + std::string(kVisible) + "; prefer --password-file or VELTHORN_PASSWORD)")
          ->type_name("P");
  app.add_option("--password-file", files.PasswordFile,
                 "the server's password: the first line of FILE; - reads standard input")
      ->type_name("FILE")
      ->excludes(password);
  app.add_option("--proxy", options.Proxy, "the proxy to go through")->type_name("HOST:PORT");
  app.add_option("--proxy-user", options.ProxyUser, "the proxy's user name")->type_name("U");
  CLI::Option* proxyPassword =
      app.add_option("--proxy-password", options.ProxyPassword,
                     "the proxy's password" + std::string(kVisible) +
                         "; prefer --proxy-password-file or VELTHORN_PROXY_PASSWORD)")
          ->type_name("P");
  app.add_option("--proxy-password-file", files.ProxyPasswordFile,
                 "the proxy's password: the first line of FILE; - reads standard input")
      ->type_name("FILE")
      ->excludes(proxyPassword);
  app.add_option("--timeout", options.TimeoutSeconds, "seconds for each phase (default 30)")
      ->type_name("S")
      ->check(WholeNumber(1, kLongestTimeoutSeconds, "seconds"));
  app.add_option("--max-time", options.MaxTimeSeconds, "seconds for the whole request, redirects included (default 300)")
      ->type_name("S")
      ->check(DecimalNumber(0.001, kLongestMaxTimeSeconds, "seconds"));
  app.add_option("--body-out", options.BodyOut,
                 "write the raw response body to FILE as it arrives; result_text is then left out")
      ->type_name("FILE");
  app.add_option("url", options.Url, "the address to request: http:// or https://")->type_name("URL")->required();
  if (std::optional<int> status = commandLine.Parse(arguments)) return status;

  if (std::optional<std::string> problem = AddressProblem(options.Url)) return commandLine.UsageError(*problem);
  int readsStandardInput = 0;
  for (const std::string* name : {&files.PasswordFile, &files.ProxyPasswordFile, &files.CookiesFile, &files.HeadersFile}) {
    readsStandardInput += *name == "-" ? 1 : 0;
  }
  if (readsStandardInput > 1) return commandLine.UsageError("only one option can read standard input (-)");

  // A password given in no other way comes from the environment, for a user name given.
  const bool passwordGiven = password->count() > 0 || !files.PasswordFile.empty();
  const bool proxyPasswordGiven = proxyPassword->count() > 0 || !files.ProxyPasswordFile.empty();
  if (passwordGiven && options.User.empty()) return commandLine.UsageError("a password needs --user");
  if (proxyPasswordGiven && options.ProxyUser.empty()) return commandLine.UsageError("a proxy password needs --proxy-user");
  if (!options.ProxyUser.empty() && options.Proxy.empty()) return commandLine.UsageError("--proxy-user needs --proxy");
  const char* environmentPassword = FromEnvironment("VELTHORN_PASSWORD");
  const char* environmentProxyPassword = FromEnvironment("VELTHORN_PROXY_PASSWORD");
  if (!options.User.empty() && !passwordGiven) {
    if (environmentPassword == nullptr) {
      return commandLine.UsageError("--user needs a password: --password-file, VELTHORN_PASSWORD or --password");
    }
    options.Password = environmentPassword;
  }
  if (!options.ProxyUser.empty() && !proxyPasswordGiven) {
    if (environmentProxyPassword == nullptr) {
      return commandLine.UsageError(
          "--proxy-user needs a password: --proxy-password-file, VELTHORN_PROXY_PASSWORD or --proxy-password");
    }
    options.ProxyPassword = environmentProxyPassword;
  }

  std::string problem;
  if (!TakeFiles(files, options, problem)) {
    std::fprintf(stderr, "%s: %s\n", commandLine.Program().c_str(), problem.c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace velthorn::cli
