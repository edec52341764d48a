// The header lines of --headers-file come before those of --header; a line that names a
// default line's header replaces it.
#include "cli/watch_polite_options.h"

#include <cstdio>
#include <sstream>

#include "cli/secret_input.h"
#include "runtime/command_line/option_checks.h"
#include "watch/fetch_route.h"
#include "watch/proxy_choice.h"

namespace velthorn::cli {

namespace {

// The environment's value by its lower-case name, else its upper-case one.
std::string Variable(const char* lower, const char* upper) {
  // The lower-case name wins when both are set: a non-null value here ends the lookup before the
  // upper-case name is tried. With neither set the result is an empty string.
  if (const char* value = FromEnvironment(lower)) return value;
  if (const char* value = FromEnvironment(upper)) return value;
  return {};
}

// Used when a file cannot be read; faults in the arguments themselves go to UsageError. The status
// 2 comes back as a filled optional, so a caller can return it directly and end the run.
std::optional<int> Refuse(CommandLine& commandLine, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", commandLine.Program().c_str(), problem.c_str());
  return 2;
}

}  // namespace

// Values that need no more work are bound straight to `options`, the rest to `polite` for
// TakePoliteOptions. CLI11 keeps references to these variables and fills them while parsing, so
// both objects must outlive the parse.
void AddPoliteOptions(CLI::App& app, watch::WatchOptions& options, PoliteOptions& polite) {
  // The range is checked during parsing, and TakePoliteOptions does not look at it again. The
  // default named in the help is only text: without the option, DelaySeconds keeps the value it
  // had before.
  app.add_option("--delay", options.DelaySeconds,
                 "at least SECONDS between the starts of two requests to one forum, a little more at random "
                 "(default 1; 0: none)")
      ->type_name("SECONDS")
      ->check(DecimalNumber(0, 3600, "seconds"));
  app.add_option("--user-agent", options.UserAgent,
                 "the User-Agent of watch's requests (default: a current browser's, naming velthorn and its version)")
      ->type_name("TEXT");
  // Each --header takes exactly one value, and repeats add up: --header 'A: 1' --header 'B: 2'
  // gives two entries, while a word after 'A: 1' is not swallowed as another header.
  app.add_option("--header", polite.Headers,
                 "a header line to send with every request ('Name: value'; repeat it for more); one that names a "
                 "default header replaces it")
      ->type_name("LINE")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false);
  app.add_option("--headers-file", polite.HeadersFile, "header lines from FILE, one a line, before those of --header")
      ->type_name("FILE");
  app.add_option("--proxy", options.Proxies.Given,
                 "the http:// proxy of every request (http://[USER@]HOST:PORT), in place of http_proxy and "
                 "https_proxy; no_proxy is still honoured. Its password: --proxy-password-file or "
                 "VELTHORN_PROXY_PASSWORD")
      ->type_name("URL");
  app.add_option("--proxy-password-file", polite.ProxyPasswordFile,
                 "the password of the user --proxy names: the first line of FILE, - reads standard input")
      ->type_name("FILE");
}

// Call it after parsing. It fills `options` step by step, so after a returned status they may be
// half filled and should not be used.
std::optional<int> TakePoliteOptions(CommandLine& commandLine, const PoliteOptions& polite,
                                     watch::WatchOptions& options) {
  // An empty --user-agent counts as none given and also gets the default.
  if (options.UserAgent.empty()) options.UserAgent = watch::BrowserLikeAgent(ProgramVersion());
  std::vector<std::string> lines;
  if (!polite.HeadersFile.empty()) {
    std::string text;
    std::string problem;
    if (!ReadNamedFile("--headers-file", polite.HeadersFile, kSmallFileBytes, text, problem)) {
      return Refuse(commandLine, problem);
    }
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
      // getline cuts at \n only, so the \r of a CRLF ending is dropped before the test for blank
      // lines: "A: 1\r\n\r\nB: 2" gives "A: 1" and "B: 2".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
  }
  lines.insert(lines.end(), polite.Headers.begin(), polite.Headers.end());
  for (const std::string& line : lines) {
    if (const std::string problem = watch::HeaderLineProblem(line); !problem.empty()) {
      return commandLine.UsageError("--header: " + problem);
    }
  }
  // Reached only once every line has passed, so one bad line keeps them all out.
  options.HeaderLines = std::move(lines);

  watch::ProxySettings& proxies = options.Proxies;
  if (!proxies.Given.empty()) {
    if (std::optional<std::string> problem = watch::ProxyProblem("--proxy", proxies.Given)) {
      return commandLine.UsageError(*problem);
    }
    if (watch::ProxyHoldsPassword(proxies.Given)) {
      return commandLine.UsageError(
          "--proxy holds a password, which other users of the machine can see as every argument: name the user "
          "alone (http://USER@host:port) and give --proxy-password-file or VELTHORN_PROXY_PASSWORD");
    }
  }
  // The file goes before the environment: when it is named, VELTHORN_PROXY_PASSWORD is not read,
  // even if reading the file fails.
  if (!polite.ProxyPasswordFile.empty()) {
    if (proxies.Given.empty()) return commandLine.UsageError("--proxy-password-file needs --proxy");
    std::string password;
    std::string problem;
    if (!ReadPasswordFile("--proxy-password-file", polite.ProxyPasswordFile, password, problem)) {
      return Refuse(commandLine, problem);
    }
    proxies.GivenPassword = std::move(password);
  } else if (const char* password = FromEnvironment("VELTHORN_PROXY_PASSWORD")) {
    // Unlike the file option, the variable may be set without --proxy; the password is then stored
    // beside an empty Given.
    proxies.GivenPassword = password;
  }
  // HTTP_PROXY is left alone, as libcurl leaves it: under CGI a request's Proxy header sets it.
  proxies.HttpProxy = Variable("http_proxy", "http_proxy");
  // The environment's proxies are stored even when --proxy is given; nothing here chooses between
  // them.
  proxies.HttpsProxy = Variable("https_proxy", "HTTPS_PROXY");
  proxies.NoProxy = Variable("no_proxy", "NO_PROXY");
  return std::nullopt;
}

}  // namespace velthorn::cli
