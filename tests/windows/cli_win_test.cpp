// velthorn-cli.exe as Windows starts it: Unicode arguments and file names arrive whole (wide
// command line, wide file functions), standard input and output are binary, a console shows
// the output as characters, posts gives the rows of Linux, watch reads a configuration with a
// Chinese file name in each encoding, and request keeps its rules over the system's WinHTTP.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/win32/win32_text.h"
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
  std::string Errors;  // standard error
};

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A handle the child inherits, on a file of the test's temporary folder.
HANDLE InheritableFile(const std::filesystem::path& file, bool forWriting) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(file.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs velthorn-cli.exe with the arguments and `input` as its standard input; collects its
// standard output (through a pipe) and standard error.
CliRun RunCli(const std::wstring& arguments, const std::string& input = {}) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path inputFile = folder / L"velthorn-cli-stdin.bin";
  const std::filesystem::path errorFile = folder / L"velthorn-cli-stderr.txt";
  std::ofstream(inputFile, std::ios::binary | std::ios::trunc) << input;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  CliRun run;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE inputHandle = InheritableFile(inputFile, false);
  const HANDLE errorHandle = InheritableFile(errorFile, true);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = errorHandle;
  startup.hStdInput = inputHandle;
  const std::wstring program = SystemPath(VELTHORN_CLI_PROGRAM).wstring();
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process) != 0;
  CloseHandle(writeEnd);
  CloseHandle(inputHandle);
  CloseHandle(errorHandle);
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
  run.Errors = FileBytes(errorFile);
  std::filesystem::remove(inputFile);
  std::filesystem::remove(errorFile);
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
  ASSERT_TRUE(forum != nullptr && *forum != '\0') << "VELTHORN_DEMO_FORUM (the demo forum's address) is not set";
  const std::filesystem::path config = std::filesystem::temp_directory_path() / L"线程配置.ini";
  std::ofstream(config, std::ios::binary) << TextFromWide(L"[帖子1]\r\n网址1=") << forum << "/thread-202-1.html\r\n";
  const CliRun run = RunCli(L"watch --config \"" + config.wstring() + L"\" 1");
  std::filesystem::remove(config);
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  EXPECT_NE(run.Output.find("/thread-202-3.html"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find(Utf8(L"手阳明大肠经")), std::string::npos) << run.Output;
}

// Two posts in the shape of the post pattern, code page 936.
std::string PostLine(const std::wstring& first) {
  return TextFromWide(L"<div id=\"a\" class=\"b\">" + first +
                      L"&nbsp;&nbsp;b - c&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:t</div>\r\n");
}

// A file name outside the machine's ANSI code page opens for posts and match alike.
TEST(VelthornCliOnWindows, PostsAndMatchOpenAFileWithAChineseName) {
  const std::filesystem::path page = std::filesystem::temp_directory_path() / L"帖子.html";
  std::ofstream(page, std::ios::binary | std::ios::trunc) << PostLine(L"前") + PostLine(L"后");
  const CliRun posts = RunCli(L"posts \"" + page.wstring() + L"\"");
  EXPECT_EQ(posts.ExitCode, 0u) << posts.Errors;
  EXPECT_EQ(posts.Output, Utf8(L"前\tb\tc\tt\n后\tb\tc\tt\n"));
  const CliRun match = RunCli(L"match \"后&nbsp;\" \"" + page.wstring() + L"\"");
  EXPECT_EQ(match.ExitCode, 0u) << match.Errors;
  EXPECT_NE(match.Output.find("\"count\":1"), std::string::npos) << match.Output;
  std::filesystem::remove(page);
  const CliRun missing = RunCli(L"posts \"" + page.wstring() + L"\"");
  EXPECT_EQ(missing.ExitCode, 2u);
  EXPECT_NE(missing.Errors.find(Utf8(L"帖子.html': No such file or directory")), std::string::npos) << missing.Errors;
}

// Standard input and output carry bytes as they are: no CR LF for a line end, no end of
// input at a 0x1A byte (what the C library's text mode does on Windows).
TEST(VelthornCliOnWindows, StandardInputAndOutputAreBinary) {
  const CliRun posts = RunCli(L"posts -", PostLine(L"前") + "\x1A\r\n" + PostLine(L"后"));
  EXPECT_EQ(posts.ExitCode, 0u) << posts.Errors;
  EXPECT_EQ(posts.Output, Utf8(L"前\tb\tc\tt\n后\tb\tc\tt\n"));
  const std::string subject("one\r\ntwo\x1Athree\n\0four", 20);
  const CliRun replaced = RunCli(L"match two - --replace 2", subject);
  EXPECT_EQ(replaced.ExitCode, 0u) << replaced.Errors;
  EXPECT_EQ(replaced.Output, std::string("one\r\n2\x1Athree\n\0four", 18));
}

// The text on the screen buffer of the console, row after row.
std::wstring ConsoleText(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return {};
  std::wstring text;
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, line.data(), static_cast<DWORD>(line.size()), COORD{0, row}, &read);
    line.resize(read);
    text += line + L"\n";
  }
  return text;
}

// On a console, output is shown as characters (whatever the console's code page is), and the
// console's code page stays as it was for the programs that use it next.
TEST(VelthornCliOnWindows, ChineseShowsOnAConsoleWithoutChangingItsCodePage) {
  FreeConsole();
  ASSERT_TRUE(AllocConsole());
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  const UINT codePage = GetConsoleOutputCP();
  const std::filesystem::path page = std::filesystem::temp_directory_path() / L"控制台.html";
  std::ofstream(page, std::ios::binary | std::ios::trunc) << PostLine(L"手阳明大肠经") + PostLine(L"足少阴肾经");

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = console;
  startup.hStdError = console;
  const std::wstring program = SystemPath(VELTHORN_CLI_PROGRAM).wstring();
  std::wstring commandLine = L"\"" + program + L"\" posts \"" + page.wstring() + L"\"";
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &process));
  WaitForSingleObject(process.hProcess, 60000);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const std::wstring shown = ConsoleText(console);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_NE(shown.find(L"手阳明大肠经"), std::wstring::npos) << Utf8(shown);
  EXPECT_NE(shown.find(L"足少阴肾经"), std::wstring::npos) << Utf8(shown);
  EXPECT_EQ(GetConsoleOutputCP(), codePage);
  CloseHandle(console);
  FreeConsole();
  std::filesystem::remove(page);
}

// The pages of tests/cli/posts_match_command_test.cpp, run by our own "VBScript.RegExp" (the
// test runs with Wine's vbscript.dll disabled, as the program it starts does): the rows that
// velthorn-cli gives on Linux, recorded beside each page, byte for byte.
TEST(VelthornCliOnWindows, PostsGivesTheRowsOfLinuxOnPagesAsServedAndMinified) {
  const char* sources = std::getenv("VELTHORN_SOURCE_DIR");
  ASSERT_NE(sources, nullptr) << "VELTHORN_SOURCE_DIR (the source tree) is not set";
  const std::filesystem::path pages = SystemPath(sources) / L"tests" / L"regex" / L"pages";
  for (const std::wstring page : {L"thread_page_gbk", L"minified_150_divs_gbk", L"minified_one_line_gbk"}) {
    const CliRun run = RunCli(L"posts \"" + (pages / (page + L".html")).wstring() + L"\"");
    EXPECT_EQ(run.ExitCode, 0u) << Utf8(page) << ": " << run.Errors;
    EXPECT_EQ(run.Output, FileBytes(pages / (page + L".rows.tsv"))) << Utf8(page);
  }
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
    EXPECT_NE(run.Errors.find(Utf8(L"编码配置.ini: ") + encoded.Problem), std::string::npos) << run.Errors;
  }
  std::filesystem::remove(config);
}

TEST(VelthornCliOnWindows, RequestKeepsCookiesAndCredentialsWithTheirHost) {
  testing::TestServer& server = testing::TestServer::Shared();
  ASSERT_TRUE(server.Ready()) << "the local forum server is not running";
  const std::wstring away = Wide(server.HttpUrl("/redirect/302?to=" + server.OtherHttpUrl("/echo")));
  const CliRun run = RunCli(L"request \"" + away + L"\" --cookies sid=secret --user velthorn --password pa55word");
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  EXPECT_NE(run.Output.find("GET /echo HTTP/1.1"), std::string::npos) << run.Output;
  EXPECT_EQ(run.Output.find("sid=secret\\r\\n"), std::string::npos) << run.Output;
  EXPECT_EQ(run.Output.find("Authorization"), std::string::npos) << run.Output;
}

TEST(VelthornCliOnWindows, RequestRefusesAnAddressCodePage936CannotHold) {
  testing::TestServer& server = testing::TestServer::Shared();
  ASSERT_TRUE(server.Ready()) << "the local forum server is not running";
  const CliRun run = RunCli(L"request \"" + Wide(server.HttpUrl("/echo")) + L"\U0001F600secret=1\"");
  EXPECT_EQ(run.ExitCode, 2u) << run.Output;
  const CliRun broken = RunCli(L"request \"" + Wide(server.HttpUrl("/broken/short-body")) + L"\"");
  EXPECT_EQ(broken.ExitCode, 1u) << broken.Output;
  EXPECT_NE(broken.Output.find("\"error\": \"body broke off"), std::string::npos) << broken.Output;
}

}  // namespace
}  // namespace velthorn
