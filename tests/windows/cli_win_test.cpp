// velthorn-cli.exe as Windows starts it: Unicode arguments arrive whole (wide command line),
// output is UTF-8, watch reads a configuration with a Chinese file name, and request keeps
// its rules over the system's WinHTTP.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/runtime/win32/win32_text.h"
#include "support/configuration_encodings.h"
#include "support/test_server.h"
#include "winapi/system/code_page_win.h"

namespace velthorn {
namespace {

std::filesystem::path SystemPath(const char* path) {
  std::string name = path;
  if (!name.empty() && name.front() == '/') name = "Z:" + name;  // the POSIX root under Wine
  return std::filesystem::path(name).make_preferred();
}

struct CliRun {
  DWORD ExitCode = 0;
  std::string Output;  // standard output, UTF-8
};

// Runs velthorn-cli.exe with the arguments and collects its standard output.
CliRun RunCli(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  CliRun run;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  const std::wstring program = SystemPath(VELTHORN_CLI_PROGRAM).wstring();
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process) != 0;
  CloseHandle(writeEnd);
  if (started) {
    char chunk[4096];
    DWORD received = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &received, nullptr) && received > 0) run.Output.append(chunk, received);
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &run.ExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  return run;
}

std::string Utf8(const std::wstring& wide) { return CodePageFromWide(CP_UTF8, wide); }

TEST(VelthornCliOnWindows, UnicodeArgumentsArriveWhole) {
  const std::filesystem::path subject = std::filesystem::temp_directory_path() / L"velthorn-cli-subject.txt";
  std::ofstream(subject, std::ios::binary) << "abc";
  const CliRun run = RunCli(L"match \"中|b\" \"" + subject.wstring() + L"\"");
  std::filesystem::remove(subject);
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  EXPECT_NE(run.Output.find(Utf8(L"\"pattern\":\"中|b\"")), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("\"count\":1"), std::string::npos) << run.Output;
}

TEST(VelthornCliOnWindows, WatchReadsAConfigurationWithAChineseName) {
  const char* forum = std::getenv("VELTHORN_DEMO_FORUM");
  if (forum == nullptr || *forum == '\0') GTEST_SKIP() << "VELTHORN_DEMO_FORUM (the demo forum's address) is not set";
  const std::filesystem::path config = std::filesystem::temp_directory_path() / L"线程配置.ini";
  std::ofstream(config, std::ios::binary) << TextFromWide(L"[帖子1]\r\n网址1=") << forum << "/thread-202-1.html\r\n";
  const CliRun run = RunCli(L"watch --config \"" + config.wstring() + L"\" 1");
  std::filesystem::remove(config);
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  EXPECT_NE(run.Output.find("/thread-202-3.html"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find(Utf8(L"手阳明大肠经")), std::string::npos) << run.Output;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// 配置.ini as Notepad saves it ("Unicode", "Unicode big endian", UTF-8) and in code page 936.
TEST(VelthornCliOnWindows, WatchReadsTheConfigurationInEachEncodingAnEditorSavesIt) {
  const char* forum = std::getenv("VELTHORN_DEMO_FORUM");
  ASSERT_TRUE(forum != nullptr && *forum != '\0') << "VELTHORN_DEMO_FORUM (the demo forum's address) is not set";
  const std::string first = std::string(forum) + "/thread-202-1.html";
  const std::filesystem::path config = std::filesystem::temp_directory_path() / L"编码配置.ini";
  for (const auto& encoded : testing::ConfigurationInEachEncoding(first, std::string(forum) + "/thread-305-1.html")) {
    std::ofstream(config, std::ios::binary | std::ios::trunc) << encoded.Bytes;
    const CliRun run = RunCli(L"watch --format tsv --config \"" + config.wstring() + L"\"");
    EXPECT_EQ(run.ExitCode, 0u) << encoded.Name << ": " << run.Output;
    EXPECT_NE(run.Output.find(Utf8(L"1\t手阳明大肠经\t")), std::string::npos) << encoded.Name << ": " << run.Output;
    EXPECT_NE(run.Output.find("\n2\t"), std::string::npos) << encoded.Name << ": " << run.Output;
  }
  for (const auto& encoded : testing::ConfigurationsThatCannotBeDecoded(first)) {
    std::ofstream(config, std::ios::binary | std::ios::trunc) << encoded.Bytes;
    const CliRun run = RunCli(L"watch --config \"" + config.wstring() + L"\"");
    EXPECT_EQ(run.ExitCode, 2u) << encoded.Name;
    EXPECT_EQ(run.Output, "") << encoded.Name;
  }
  std::filesystem::remove(config);
}

TEST(VelthornCliOnWindows, RequestKeepsCookiesAndCredentialsWithTheirHost) {
  testing::TestServer& server = testing::TestServer::Shared();
  if (!server.Ready()) GTEST_SKIP() << "the local forum server is not running";
  const std::wstring away = Wide(server.HttpUrl("/redirect/302?to=" + server.OtherHttpUrl("/echo")));
  const CliRun run = RunCli(L"request \"" + away + L"\" --cookies sid=secret --user velthorn --password pa55word");
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  EXPECT_NE(run.Output.find("GET /echo HTTP/1.1"), std::string::npos) << run.Output;
  EXPECT_EQ(run.Output.find("sid=secret\\r\\n"), std::string::npos) << run.Output;
  EXPECT_EQ(run.Output.find("Authorization"), std::string::npos) << run.Output;
}

TEST(VelthornCliOnWindows, RequestRefusesAnAddressCodePage936CannotHold) {
  testing::TestServer& server = testing::TestServer::Shared();
  if (!server.Ready()) GTEST_SKIP() << "the local forum server is not running";
  const CliRun run = RunCli(L"request \"" + Wide(server.HttpUrl("/echo")) + L"\U0001F600secret=1\"");
  EXPECT_EQ(run.ExitCode, 2u) << run.Output;
  const CliRun broken = RunCli(L"request \"" + Wide(server.HttpUrl("/broken/short-body")) + L"\"");
  EXPECT_EQ(broken.ExitCode, 1u) << broken.Output;
  EXPECT_NE(broken.Output.find("\"error\": \"body broke off"), std::string::npos) << broken.Output;
}

}  // namespace
}  // namespace velthorn
