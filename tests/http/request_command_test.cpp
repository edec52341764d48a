// velthorn-cli request, run as a program against the local forum server: the JSON report,
// the raw body file, usage errors and passwords kept out of every output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include "support/test_server.h"

namespace velthorn {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testing::TestServer;

struct CliRun {
  int ExitStatus = -1;
  std::string Output;  // stdout and stderr together
};

std::string Quoted(const std::string& argument) {
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CliRun RunCli(const std::vector<std::string>& arguments) {
  std::string command = Quoted(VELTHORN_CLI) + " request";
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command += " 2>&1";
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, got);
  const int status = pclose(pipe);
  run.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class RequestCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Server().Ready()); }
  static TestServer& Server() { return TestServer::Shared(); }
};

TEST_F(RequestCommand, ReportsEveryOutputAsJson) {
  const CliRun run = RunCli({Server().HttpUrl("/cookies"), "--cookies", "old=1", "--headers", "X-One: 1\nX-Two: 2"});
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  const nlohmann::json report = nlohmann::json::parse(run.Output);
  EXPECT_EQ(report["status"], "200 OK");
  EXPECT_EQ(report["result_text"], "cookies");
  EXPECT_THAT(report["response_headers"].get<std::string>(), HasSubstr("Set-Cookie: a=1; path=/\r\n"));
  EXPECT_EQ(report["response_cookies"], "a=1;b=2;c=3");
  EXPECT_EQ(report["request_cookies"], "a=1; b=2; c=3; old=1");
  EXPECT_EQ(report["redirect_location"], "");
  EXPECT_EQ(report["body_size"], 7);

  const nlohmann::json echoed = nlohmann::json::parse(RunCli({Server().HttpUrl("/echo"), "--headers", "X-One: 1\nX-Two: 2",
                                                               "--method", "POST", "--data", "中文"}).Output);
  EXPECT_THAT(echoed["result_text"].get<std::string>(), StartsWith("POST /echo HTTP/1.1\r\n"));
  EXPECT_THAT(echoed["result_text"].get<std::string>(), HasSubstr("\r\nX-One: 1\r\nX-Two: 2\r\n"));
  EXPECT_THAT(echoed["result_text"].get<std::string>(), HasSubstr("\r\n\r\n中文"));  // sent as GBK, shown as UTF-8
  EXPECT_TRUE(echoed["request_cookies"].is_null());

  const nlohmann::json moved =
      nlohmann::json::parse(RunCli({Server().HttpUrl("/redirect/302"), "--no-redirect"}).Output);
  EXPECT_EQ(moved["status"], "302 Found");
  EXPECT_EQ(moved["redirect_location"], "/echo");
}

TEST_F(RequestCommand, BodyOutWritesTheRawBodyAndLeavesTheTextOut) {
  const std::string file = ::testing::TempDir() + "velthorn_body.bin";
  const CliRun run = RunCli({Server().HttpUrl("/charset/zero"), "--body-out", file});
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  const nlohmann::json report = nlohmann::json::parse(run.Output);
  EXPECT_FALSE(report.contains("result_text"));
  std::ifstream in(file, std::ios::binary);
  std::stringstream body;
  body << in.rdbuf();
  EXPECT_EQ(report["body_size"], body.str().size());
  EXPECT_NE(body.str().find('\0'), std::string::npos);
  std::remove(file.c_str());
}

TEST_F(RequestCommand, PasswordsAreNeverPrinted) {
  const std::string proxy = "127.0.0.1:" + std::to_string(Server().AuthProxyPort());
  const CliRun ok = RunCli({Server().HttpUrl("/auth"), "--user", "velthorn", "--password", "pa55word", "--proxy", proxy,
                         "--proxy-user", "proxyuser", "--proxy-password", "proxypass"});
  EXPECT_EQ(ok.ExitStatus, 0);
  EXPECT_THAT(ok.Output, HasSubstr("welcome velthorn"));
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
  const std::vector<std::vector<std::string>> usage = {
      {},
      {"--method"},
      {Server().HttpUrl("/"), "--method", "PATCH"},
      {Server().HttpUrl("/"), "--timeout", "soon"},
      {Server().HttpUrl("/"), "--user", "u"},
      {Server().HttpUrl("/"), "--proxy-user", "u", "--proxy-password", "p"},
      {Server().HttpUrl("/"), Server().HttpUrl("/")},
      {Server().HttpUrl("/"), "--bogus"},
  };
  for (const auto& arguments : usage) {
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.ExitStatus, 2) << run.Output;
    EXPECT_THAT(run.Output, HasSubstr("usage: velthorn-cli request"));
  }
  EXPECT_EQ(RunCli({"--help"}).ExitStatus, 0);
}

}  // namespace
}  // namespace velthorn
