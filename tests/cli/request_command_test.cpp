// velthorn-cli request, run as a program against the local forum server: the JSON report,
// the raw body file, usage errors and passwords kept out of every output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/scratch_path.h"
#include "support/test_server.h"

namespace velthorn {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;
using testing::TestServer;

// ExitStatus keeps -1 when the pipe could not be opened or the process ended without an exit code,
// so no expected status (0, 1 or 2) can match by accident.
struct CliRun {
  int ExitStatus = -1;
  std::string Output;  // stdout and stderr together
};

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so each
// one closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
// Newlines, backslashes and Chinese pass unchanged, and an empty argument stays an argument.
std::string Quoted(const std::string& argument) {
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// redirections: what follows the command line ("2>&1" by default: both outputs collected);
// environment: variable settings put before it.
CliRun RunCli(const std::vector<std::string>& arguments, const std::string& redirections = "2>&1",
              const std::string& environment = "") {
  // The settings must come first, since the shell takes NAME=value words as variables only before
  // the command name. Neither they nor the redirections are quoted here, so callers pass text that
  // is ready for the shell.
  std::string command = environment + " " + Quoted(VELTHORN_CLI) + " request";
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command += " " + redirections;
  CliRun run;
  // The pipe carries standard output alone; error messages reach Output only through the 2>&1 in
  // the redirections.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  // Reads to the end of the output before pclose, so a long report cannot block the child on a
  // full pipe. Appending by count keeps zero bytes.
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, got);
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit code. The shell passes on the status of the command it
  // ran.
  run.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The process id keeps test programs running side by side apart, but the same name used twice in
// one process overwrites the first file. The stream is a temporary that closes at the end of its
// statement, so the bytes are on disk before the path is handed to the command. Binary mode keeps
// "\r\n" as given.
std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "velthorn_request_" + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Parses without exceptions, so output that is no JSON object comes back as readable text that
// fails the caller's comparison. A report that is an object must hold result_text as a string;
// runs with --body-out therefore do not fit here.
std::string ResultText(const CliRun& run) {
  const nlohmann::json report = nlohmann::json::parse(run.Output, nullptr, false);
  return report.is_object() ? report["result_text"].get<std::string>() : "not a report: " + run.Output;
}

// All tests use the one shared server, so none may rely on being its first or only client.
class RequestCommand : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so a server that is not ready shows
  // as one clear failure instead of many failed requests.
  void SetUp() override { ASSERT_TRUE(Server().Ready()); }
  static TestServer& Server() { return TestServer::Shared(); }
};

TEST_F(RequestCommand, ReportsEveryOutputAsJson) {
  // The newline inside the one --headers argument separates two header lines; the quoting brings
  // it through the shell intact.
  const CliRun run = RunCli({Server().HttpUrl("/cookies"), "--cookies", "old=1", "--headers", "X-One: 1\nX-Two: 2"});
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  const nlohmann::json report = nlohmann::json::parse(run.Output);
  EXPECT_EQ(report["status"], "200 OK");
  EXPECT_EQ(report["result_text"], "cookies");
  EXPECT_THAT(report["response_headers"].get<std::string>(), HasSubstr("Set-Cookie: a=1; path=/\r\n"));
  // The two cookie fields differ in form: the cookies received are joined with ";" alone, while
  // those for a request use "; " as in a Cookie line, with the caller's old=1 after the three the
  // server set.
  EXPECT_EQ(report["response_cookies"], "a=1;b=2;c=3");
  EXPECT_EQ(report["request_cookies"], "a=1; b=2; c=3; old=1");
  EXPECT_EQ(report["redirect_location"], "");
  // The seven bytes of "cookies".
  EXPECT_EQ(report["body_size"], 7);

  const nlohmann::json echoed = nlohmann::json::parse(RunCli({Server().HttpUrl("/echo"), "--headers", "X-One: 1\nX-Two: 2",
                                                               "--method", "POST", "--data", "中文"}).Output);
  EXPECT_THAT(echoed["result_text"].get<std::string>(), StartsWith("POST /echo HTTP/1.1\r\n"));
  EXPECT_THAT(echoed["result_text"].get<std::string>(), HasSubstr("\r\nX-One: 1\r\nX-Two: 2\r\n"));
  EXPECT_THAT(echoed["result_text"].get<std::string>(), HasSubstr("\r\n\r\n中文"));  // sent as GBK, shown as UTF-8
  // Without any cookie the field is null, which a reader of the report can tell from an empty
  // string.
  EXPECT_TRUE(echoed["request_cookies"].is_null());

  // With redirects off, the 302 itself is the result, and its Location is reported as the server
  // sent it, not resolved to a full address.
  const nlohmann::json moved =
      nlohmann::json::parse(RunCli({Server().HttpUrl("/redirect/302"), "--no-redirect"}).Output);
  EXPECT_EQ(moved["status"], "302 Found");
  EXPECT_EQ(moved["redirect_location"], "/echo");
}

TEST_F(RequestCommand, BodyOutWritesTheRawBodyAndLeavesTheTextOut) {
  const std::string file = velthorn::testing::ScratchPath(u8"body.bin").string();
  const CliRun run = RunCli({Server().HttpUrl("/charset/zero"), "--body-out", file});
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  const nlohmann::json report = nlohmann::json::parse(run.Output);
  EXPECT_FALSE(report.contains("result_text"));
  std::ifstream in(file, std::ios::binary);
  std::stringstream body;
  body << in.rdbuf();
  // body_size counts the raw bytes, so it has to equal the size of the file and not the length of
  // some decoded text.
  EXPECT_EQ(report["body_size"], body.str().size());
  // The search is for a char: a "\0" literal would be an empty string, found at position 0 in any
  // body. The zero byte shows that the body was not cut at it as a C string would be.
  EXPECT_NE(body.str().find('\0'), std::string::npos);
  std::remove(file.c_str());
}

TEST_F(RequestCommand, PasswordsAreNeverPrinted) {
  const std::string proxy = "127.0.0.1:" + std::to_string(Server().AuthProxyPort());
  // Both logins have to succeed here, otherwise the absence of the passwords below would prove
  // little: they must have been used and still not be printed.
  const CliRun ok = RunCli({Server().HttpUrl("/auth"), "--user", "velthorn", "--password", "pa55word", "--proxy", proxy,
                         "--proxy-user", "proxyuser", "--proxy-password", "proxypass"});
  EXPECT_EQ(ok.ExitStatus, 0);
  EXPECT_THAT(ok.Output, HasSubstr("welcome velthorn"));
  // Three ways out of the program are searched: a complete response, a usage error from --bogus
  // after the password was already given, and a connection that fails.
  for (const CliRun& run : {ok, RunCli({Server().HttpUrl("/echo"), "--user", "u", "--password", "pa55word", "--bogus"}),
                         RunCli({"http://127.0.0.1:1/", "--user", "u", "--password", "pa55word"})}) {
    EXPECT_THAT(run.Output, Not(HasSubstr("pa55word")));
    EXPECT_THAT(run.Output, Not(HasSubstr("proxypass")));
    EXPECT_THAT(run.Output, Not(HasSubstr("Authorization")));  // the echo page is not asked for here
  }
}

TEST_F(RequestCommand, FailuresAndUsageErrors) {
  const CliRun failed = RunCli({"http://127.0.0.1:1/", "--timeout", "2"});
  EXPECT_EQ(failed.ExitStatus, 1);
  EXPECT_EQ(nlohmann::json::parse(failed.Output)["status"], "711 发送请求失败!");
  // Each list breaks one rule: no address, an option without its value, an unsupported method, a
  // limit that is zero or no number, a user without a password, proxy credentials without a proxy,
  // two addresses, an unknown option.
  const std::vector<std::vector<std::string>> usage = {
      {},
      {"--method"},
      {Server().HttpUrl("/"), "--method", "PATCH"},
      {Server().HttpUrl("/"), "--method", "99"},
      {Server().HttpUrl("/"), "--max-time", "0"},
      {Server().HttpUrl("/"), "--max-time", "soon"},
      {Server().HttpUrl("/"), "--timeout", "soon"},
      {Server().HttpUrl("/"), "--user", "u"},
      {Server().HttpUrl("/"), "--proxy-user", "u", "--proxy-password", "p"},
      {Server().HttpUrl("/"), Server().HttpUrl("/")},
      {Server().HttpUrl("/"), "--bogus"},
  };
  for (const auto& arguments : usage) {
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.ExitStatus, 2) << run.Output;
    // MatchesRegex has to match the whole output, so exactly one message line and the hint are
    // allowed; a report or a second message would fail.
    EXPECT_THAT(run.Output, MatchesRegex("velthorn-cli request: [^\n]+\nTry 'velthorn-cli request --help'\\.\n"));
  }
  EXPECT_EQ(RunCli({"--help"}).ExitStatus, 0);
}

TEST_F(RequestCommand, OnlyACompleteResponseExitsZero) {
  struct Case {
    std::vector<std::string> Arguments;
    int ExitStatus;
    std::string Status;
    std::string Error;  // its start; empty: "error" is null
  };
  // 256 << 20 is 268435456 bytes, the 256 MiB limit; one more gives /bytes/268435457, the smallest
  // body that has to be refused.
  const std::string beyondTheLimit = "/bytes/" + std::to_string((std::size_t{256} << 20) + 1);
  // A 404 is a complete response and exits 0; status 1 is for an exchange that broke off. The
  // dripping addresses send 40 pieces 0.2 seconds apart, about 8 seconds in all: no gap comes near
  // the 3-second time-out, so only the 1-second total can end them.
  const Case cases[] = {
      {{Server().HttpUrl("/echo")}, 0, "200 OK", ""},
      {{Server().HttpUrl("/status/404")}, 0, "404 Not Found", ""},
      {{Server().HttpUrl("/broken/short-body")}, 1, "713 读取数据失败!",
       "body broke off: transfer closed with 990 bytes remaining to read"},
      {{Server().HttpUrl("/broken/bad-chunk")}, 1, "713 读取数据失败!", "bad chunked encoding"},
      {{Server().HttpUrl(beyondTheLimit), "--body-out", "/dev/null"}, 1, "713 读取数据失败!",
       "body limit (256 MiB) reached"},
      {{"http://127.0.0.1:1/", "--timeout", "2"}, 1, "711 发送请求失败!", "connection refused"},
      // Each piece within the time-out of its phase, the whole beyond the total limit.
      {{Server().HttpUrl("/broken/drip-body?count=40&gap=0.2"), "--timeout", "3", "--max-time", "1"}, 1,
       "713 读取数据失败!", "total time limit reached while reading the body"},
      {{Server().HttpUrl("/broken/drip-continue?count=40&gap=0.2"), "--timeout", "3", "--max-time", "1"}, 1,
       "712 服务器未响应!", "total time limit reached while waiting for the headers"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.Arguments);
    const std::string label = c.Arguments.front();
    EXPECT_EQ(run.ExitStatus, c.ExitStatus) << label << "\n" << run.Output;
    // Parsed without exceptions, so that broken output is shown by the assertion below instead of
    // ending the test with a bare parse error.
    const nlohmann::json report = nlohmann::json::parse(run.Output, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.Output;
    EXPECT_EQ(report["status"], c.Status) << label;
    // An empty Error cannot go through StartsWith, which any text would satisfy; null is asked for
    // explicitly.
    if (c.Error.empty()) {
      EXPECT_TRUE(report["error"].is_null()) << label << " " << report["error"];
    } else {
      EXPECT_THAT(report["error"].get<std::string>(), StartsWith(c.Error)) << label;
    }
  }
}

TEST_F(RequestCommand, FailedWritesAreToldAndExitOne) {
  // Opening /dev/full succeeds and writing to it fails with "No space left on device", so this
  // reaches the write error, while the missing folder below fails at opening.
  const CliRun body = RunCli({Server().HttpUrl("/echo"), "--body-out", "/dev/full"});
  EXPECT_EQ(body.ExitStatus, 1);
  EXPECT_THAT(body.Output, HasSubstr("cannot write /dev/full: No space left on device"));
  const CliRun folder = RunCli({Server().HttpUrl("/echo"), "--body-out", "/nonexistent/body.bin"});
  EXPECT_EQ(folder.ExitStatus, 1);
  EXPECT_THAT(folder.Output, HasSubstr("cannot write /nonexistent/body.bin: No such file or directory"));
  // The order matters: standard error is first joined to the pipe, then standard output alone goes
  // to /dev/full. The other way round both would go there and the message would be lost.
  const CliRun report = RunCli({Server().HttpUrl("/echo")}, "2>&1 >/dev/full");
  EXPECT_EQ(report.ExitStatus, 1);
  EXPECT_THAT(report.Output, HasSubstr("cannot write the report: No space left on device"));
}

TEST_F(RequestCommand, ArgumentsThatCodePage936CannotHoldAreRefused) {
  // The four bytes are one emoji in UTF-8, outside code page 936. The letter s after \x80 is no
  // hex digit, so the escape ends where it should.
  const CliRun url = RunCli({Server().HttpUrl("/echo\xF0\x9F\x98\x80secret=1")});
  EXPECT_EQ(url.ExitStatus, 2);
  EXPECT_THAT(url.Output, HasSubstr("the URL holds a character that code page 936 cannot represent"));
  const CliRun data = RunCli({Server().HttpUrl("/echo"), "--data", "a=\xF0\x9F\x98\x80"});
  EXPECT_EQ(data.ExitStatus, 2);
  EXPECT_THAT(data.Output, HasSubstr("--data holds a character"));
}

TEST_F(RequestCommand, OneCookieLineCarriesTheStacksAndTheCallersCookies) {
  const CliRun run = RunCli({Server().HttpUrl("/set-cookie-redirect"), "--cookies", "k=v"});
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  const std::string echoed = nlohmann::json::parse(run.Output)["result_text"];
  // The leading line break ties the match to the start of a header line, so a name that merely
  // ends in "Cookie" is not taken for it.
  const std::size_t line = echoed.find("\r\nCookie: ");
  ASSERT_NE(line, std::string::npos) << echoed;
  // Starting two characters on steps over the line break just found; a search from line itself
  // would find the same header again. A hit here would mean two Cookie lines.
  EXPECT_EQ(echoed.find("\r\nCookie: ", line + 2), std::string::npos) << echoed;
  // The cut ends at the next line break, so a cookie text elsewhere in the echo cannot satisfy the
  // checks below.
  const std::string cookies = echoed.substr(line, echoed.find("\r\n", line + 2) - line);
  EXPECT_THAT(cookies, HasSubstr("sid=abc"));
  EXPECT_THAT(cookies, HasSubstr("k=v"));
}

TEST_F(RequestCommand, TheReportHoldsTheTextWhateverItsCharacters) {
  // Quotes, backslashes, control characters and Chinese, across the pieces the report is
  // written in.
  std::string data;
  while (data.size() < 100000) data += "中文\"\\\x01\t\x1f tail ";
  // Each repeat is 17 bytes, so the loop stops at 5883 of them, 100011 bytes. Linux limits a
  // single argument to 128 KiB, and popen hands the whole command to the shell as one; data much
  // longer than this would keep the command from starting. It holds no single quote, so quoting
  // does not lengthen it.
  const CliRun run = RunCli({Server().HttpUrl("/echo"), "--method", "POST", "--data", data});
  ASSERT_EQ(run.ExitStatus, 0) << run.Output.substr(0, 500);
  const nlohmann::json report = nlohmann::json::parse(run.Output);
  const std::string text = report["result_text"];
  EXPECT_THAT(text, StartsWith("POST /echo HTTP/1.1\r\n"));
  // Comparing the whole tail finds a character lost, doubled or split anywhere in the data, not
  // only near its ends.
  EXPECT_TRUE(text.ends_with("\r\n\r\n" + data)) << text.substr(text.size() - 100);
}

TEST_F(RequestCommand, PasswordsComeFromFilesStandardInputOrTheEnvironment) {
  const std::string auth = Server().HttpUrl("/auth");
  const std::string proxy = "127.0.0.1:" + std::to_string(Server().AuthProxyPort());
  // Only the first line counts, without its "\r\n"; a carriage return left on the password would
  // make the login fail. The proxy's file has no line end at all, which has to work too.
  const std::string passwordFile = WriteFile("password", "pa55word\r\nthe second line is no part of it\n");
  const std::string proxyPasswordFile = WriteFile("proxy_password", "proxypass");
  const std::vector<std::string> proxyUser = {"--proxy", proxy, "--proxy-user", "proxyuser"};
  std::vector<std::string> fromFiles = {auth, "--user", "velthorn", "--password-file", passwordFile,
                                        "--proxy-password-file", proxyPasswordFile};
  fromFiles.insert(fromFiles.end(), proxyUser.begin(), proxyUser.end());
  std::vector<std::string> fromEnvironment = {auth, "--user", "velthorn"};
  fromEnvironment.insert(fromEnvironment.end(), proxyUser.begin(), proxyUser.end());
  // The first and third runs go through the proxy that asks for a login, so they test both
  // passwords at once; the other two ask the server directly.
  const CliRun runs[] = {
      RunCli(fromFiles),
      RunCli({auth, "--user", "velthorn", "--password-file", "-"}, "< " + Quoted(passwordFile) + " 2>&1"),
      RunCli(fromEnvironment, "2>&1", "VELTHORN_PASSWORD=pa55word VELTHORN_PROXY_PASSWORD=proxypass"),
      // An argument wins over the environment.
      RunCli({auth, "--user", "velthorn", "--password", "pa55word"}, "2>&1", "VELTHORN_PASSWORD=wrong"),
  };
  for (const CliRun& run : runs) {
    EXPECT_EQ(run.ExitStatus, 0) << run.Output;
    EXPECT_EQ(ResultText(run), "welcome velthorn");
    EXPECT_THAT(run.Output, Not(HasSubstr("pa55word")));
    EXPECT_THAT(run.Output, Not(HasSubstr("proxypass")));
  }
  // The counterpart of the last run above: the wrong password from the environment does reach the
  // server, so that run's success shows that the argument replaced it.
  const CliRun wrong = RunCli({auth, "--user", "velthorn"}, "2>&1", "VELTHORN_PASSWORD=wrong");
  EXPECT_EQ(ResultText(wrong), "who are you");

  struct Refusal {
    std::vector<std::string> Arguments;
    std::string Says;
  };
  const Refusal refusals[] = {
      {{auth, "--user", "velthorn"}, "--user needs a password: --password-file, VELTHORN_PASSWORD or --password"},
      {{auth, "--password-file", passwordFile}, "a password needs --user"},
      {{auth, "--user", "u", "--password", "p", "--password-file", passwordFile}, "--password excludes --password-file"},
      {{auth, "--user", "u", "--password-file", "-", "--headers-file", "-"}, "only one option can read standard input"},
      {{auth, "--user", "u", "--password-file", "/nonexistent/password"},
       "cannot read --password-file '/nonexistent/password': No such file or directory"},
  };
  for (const Refusal& refusal : refusals) {
    // Standard input is empty, so a command that wrongly went on to read it would get an end of
    // file instead of waiting for the terminal.
    const CliRun run = RunCli(refusal.Arguments, "2>&1 </dev/null");
    EXPECT_EQ(run.ExitStatus, 2) << run.Output;
    EXPECT_THAT(run.Output, HasSubstr("velthorn-cli request: " + refusal.Says)) << run.Output;
  }
}

// What the process's arguments show every user of the machine (ps): the password file's
// name, never the password, while the request runs.
TEST_F(RequestCommand, APasswordFromAFileIsAbsentFromTheProcesssCommandLine) {
  const std::string passwordFile = WriteFile("password_cmdline", "pa55word\n");
  // Starts the program directly, not through RunCli, because the process looked at has to be the
  // program itself and not a shell. The stalling address keeps the request open until the
  // arguments are read, and --max-time bounds the run should the signal not end it.
  const auto commandLineWhileRunning = [&](const std::vector<std::string>& secret) {
    std::vector<std::string> arguments = {VELTHORN_CLI, "request", Server().HttpUrl("/fault/stall?gap=5"), "--user",
                                          "velthorn", "--max-time", "20"};
    arguments.insert(arguments.end(), secret.begin(), secret.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, which must therefore stay unchanged and
    // alive until the spawn; the list has to end with a null pointer.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, VELTHORN_CLI, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The new program's arguments are in place a moment after posix_spawn returns.
    std::string shown;
    // At most 5000 tries one millisecond apart, about five seconds; the file is opened afresh each
    // time, since an empty result means only that it is too early.
    for (int attempt = 0; attempt < 5000 && shown.empty(); ++attempt) {
      if (attempt > 0) ::usleep(1000);
      std::ifstream file("/proc/" + std::to_string(child) + "/cmdline", std::ios::binary);
      shown.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The kernel separates the arguments with zero bytes; as spaces, an option and its value can
    // be searched for as one text.
    std::replace(shown.begin(), shown.end(), '\0', ' ');
    ::kill(child, SIGTERM);
    // Waiting reaps the child and tells how it ended. Only an end by signal shows that the request
    // was still running when its arguments were read.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the request had ended before its arguments were read";
    return shown;
  };
  const std::string fromFile = commandLineWhileRunning({"--password-file", passwordFile});
  EXPECT_THAT(fromFile, HasSubstr("--password-file " + passwordFile));
  EXPECT_THAT(fromFile, Not(HasSubstr("pa55word")));
  // What the file spares the user: the argument form shows the password to everyone.
  EXPECT_THAT(commandLineWhileRunning({"--password", "pa55word"}), HasSubstr("pa55word"));
}

TEST_F(RequestCommand, TheHelpTellsThatTheArgumentFormsOfSecretsAreVisibleToOthers) {
  const CliRun help = RunCli({"--help"});
  ASSERT_EQ(help.ExitStatus, 0);
  // The space after the name keeps --password from matching --password-file, and --headers from
  // matching --headers-file.
  for (const std::string option : {"--password", "--proxy-password", "--cookies", "--headers"}) {
    // The option's entry: from its name to the next option's.
    const std::size_t start = help.Output.find("\n  " + option + " ");
    ASSERT_NE(start, std::string::npos) << option;
    // Searching from start + 1 steps over the entry's own line break. For the last option nothing
    // is found, and the huge length that results makes substr take the rest of the text.
    const std::string entry = help.Output.substr(start, help.Output.find("\n  -", start + 1) - start);
    EXPECT_THAT(entry, HasSubstr("visible to other users")) << entry;
  }
}

TEST_F(RequestCommand, ACookiesFileSendsTheCookiesOfTheAddressAndAHeadersFileItsLines) {
  // Only the first two cookies fit a plain request for /echo: sid ends with the session (time 0)
  // and auth, marked HttpOnly, expires far ahead. The others fail on one point each: path, secure
  // connection, expiry or host.
  const std::string cookiesTxt = WriteFile(
      "cookies.txt", "# Netscape HTTP Cookie File\n"
                     "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n"
                     "#HttpOnly_127.0.0.1\tFALSE\t/echo\tFALSE\t4102444800\tauth\txyz\n"
                     "127.0.0.1\tFALSE\t/other\tFALSE\t0\tother\t1\n"
                     "127.0.0.1\tFALSE\t/\tTRUE\t0\tsecure\t1\n"
                     "127.0.0.1\tFALSE\t/\tFALSE\t1\texpired\t1\n"
                     "forum.example\tTRUE\t/\tFALSE\t0\telsewhere\t1\n");
  const CliRun browser = RunCli({Server().HttpUrl("/echo"), "--cookies-file", cookiesTxt});
  ASSERT_EQ(browser.ExitStatus, 0) << browser.Output;
  // auth comes first although the file lists it second: the cookie with the longer path, /echo,
  // precedes the one for /.
  EXPECT_THAT(ResultText(browser), HasSubstr("\r\nCookie: auth=xyz; sid=abc\r\n"));
  EXPECT_EQ(nlohmann::json::parse(browser.Output)["request_cookies"], "auth=xyz; sid=abc");
  const CliRun line = RunCli({Server().HttpUrl("/echo"), "--cookies-file", WriteFile("cookie_line", "Cookie: a=1; b=2\n")});
  EXPECT_THAT(ResultText(line), HasSubstr("\r\nCookie: a=1; b=2\r\n"));
  // Neither a tab-separated cookie record nor a line beginning with "Cookie:", so the file is
  // refused instead of being sent as it is.
  const CliRun bad = RunCli({Server().HttpUrl("/echo"), "--cookies-file", WriteFile("not_cookies", "sid=abc\n")});
  EXPECT_EQ(bad.ExitStatus, 2);
  EXPECT_THAT(bad.Output, HasSubstr("cannot read --cookies-file '"));
  EXPECT_THAT(bad.Output, HasSubstr("': line 1 is no cookie of a cookies.txt file"));
  // Taken as it stands, the value "x; evil=1" would turn into a second cookie in the header line,
  // so the semicolon is refused.
  const CliRun smuggling =
      RunCli({Server().HttpUrl("/echo"), "--cookies-file", WriteFile("smuggling", "127.0.0.1\tFALSE\t/\tFALSE\t0\tv\tx; evil=1\n")});
  EXPECT_EQ(smuggling.ExitStatus, 2);
  EXPECT_THAT(smuggling.Output, HasSubstr("': line 1 is no cookie of a cookies.txt file: its value holds a \";\""));
  EXPECT_EQ(RunCli({Server().HttpUrl("/echo"), "--cookies", "a=1", "--cookies-file", cookiesTxt}).ExitStatus, 2);

  const std::string headers = WriteFile("headers", "X-From-File: 1\r\nX-Second: 2\n");
  const CliRun named = RunCli({Server().HttpUrl("/echo"), "--headers-file", headers, "--headers", "X-Argument: 3"});
  // The file mixes "\r\n" and "\n", yet every header goes out with one "\r\n", and the argument's
  // line follows the file's.
  EXPECT_THAT(ResultText(named), HasSubstr("\r\nX-From-File: 1\r\nX-Second: 2\r\nX-Argument: 3\r\n"));
  const CliRun input = RunCli({Server().HttpUrl("/echo"), "--headers-file", "-"}, "< " + Quoted(headers) + " 2>&1");
  EXPECT_THAT(ResultText(input), HasSubstr("\r\nX-From-File: 1\r\nX-Second: 2\r\n"));
}

TEST_F(RequestCommand, AnAddressThatCannotBeRequestedIsAUsageErrorBeforeAnyRequest) {
  // In turn: no scheme, an unknown scheme, no host, and a port out of range. Four zeros appended
  // turn a port such as 8080 into 80800000, far beyond 65535.
  for (const std::string& address : {std::string("127.0.0.1:1/echo"), std::string("htp://127.0.0.1/"),
                                     std::string("http:///echo"), "http://127.0.0.1:" + std::to_string(Server().HttpPort()) + "0000/"}) {
    const CliRun run = RunCli({address});
    EXPECT_EQ(run.ExitStatus, 2) << run.Output;
    EXPECT_THAT(run.Output, StartsWith("velthorn-cli request: the address '")) << run.Output;
    // The request routine's status for an address it cannot split, never made; not "701" alone,
    // which the server's port in the last address holds now and then.
    EXPECT_THAT(run.Output, Not(HasSubstr("701 解析URL地址失败!"))) << run.Output;
  }
}

}  // namespace
}  // namespace velthorn
