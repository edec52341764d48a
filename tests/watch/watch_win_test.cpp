// velthorn-cli.exe watch as Windows runs it, over the system's WinHTTP and cmd: the state
// file replaced in place across runs, --notify through cmd /c with the document on its
// input and the count in its environment, threads fetched side by side, and the forums asked
// in watch's own polite way.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "http/web_request.h"
#include "watch/watch_fixture.h"
#include "winapi/system/code_page_win.h"
#include "support/test_run_arguments.h"

namespace {

using ::testing::HasSubstr;

// What one run of the program left behind. ExitCode keeps its start value when the process could
// not be created, which matches none of the codes the tests expect.
struct CliRun {
  DWORD ExitCode = 0xFFFFFFFF;
  std::string Out;
  std::string Err;
};

std::wstring Wide(const std::string& utf8) { return velthorn::WideFromCodePage(CP_UTF8, utf8); }

// One argument as the C runtime splits a command line: quoted, with inner quotes and the
// backslashes before them escaped.
std::wstring Quoted(const std::wstring& argument) {
  // Backslashes are held back until the character after them is known, since they are special only
  // before a quote. The text a\"b has one backslash before the quote, so 1 * 2 + 1 = 3 are written
  // and then the quote; in C:\dir the single backslash goes out unchanged.
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += character;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// The handle is marked inheritable, without which a child process could not use it as a standard
// stream. Opening for writing empties a file left by an earlier run; opening for reading needs the
// file to exist. The caller closes the handle.
HANDLE InheritableFile(const std::filesystem::path& path, bool forWriting) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A program of the build as this system names it.
std::filesystem::path SystemPath(std::string path) {
  // A path such as /build/x becomes Z:/build/x and then Z:\build\x; one that already starts with a
  // drive letter only gets its slashes turned.
  if (!path.empty() && path.front() == '/') path = "Z:" + path;  // the POSIX root under Wine
  return std::filesystem::path(path).make_preferred();
}

// Runs the program to its end and collects both output streams through files. The file names are
// fixed, so calls must follow one another; the contents are copied into the result before the next
// call overwrites them.
CliRun RunCli(const std::vector<std::string>& arguments) {
  const std::wstring programPath = SystemPath(VELTHORN_CLI_PROGRAM).wstring();
  std::wstring commandLine = Quoted(programPath);
  for (const std::string& argument : ArgumentsOfTestRun(arguments)) commandLine += L" " + Quoted(Wide(argument));

  const auto temporary = std::filesystem::temp_directory_path();
  const auto outPath = temporary / L"velthorn_watch_win_stdout.txt";
  const auto errPath = temporary / L"velthorn_watch_win_stderr.txt";
  HANDLE out = InheritableFile(outPath, true);
  HANDLE err = InheritableFile(errPath, true);
  // NUL gives an immediate end of file, so a read of standard input cannot wait for a console.
  HANDLE in = InheritableFile(L"NUL", false);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  CliRun run;
  // Handle inheritance has to be on for the three standard handles to reach the child. The command
  // line is passed through data() because CreateProcessW may write into that buffer.
  if (CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    // The wait is bounded so that a hanging program fails its test instead of blocking the suite:
    // after two minutes the exit code reads STILL_ACTIVE (259), which no test here expects.
    WaitForSingleObject(process.hProcess, 120000);
    GetExitCodeProcess(process.hProcess, &run.ExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (HANDLE handle : {out, err, in}) CloseHandle(handle);
  run.Out = FileContent(outPath.string());
  run.Err = FileContent(errPath.string());
  return run;
}

class WatchOnWindows : public WatchFixture {};

TEST_F(WatchOnWindows, KeepsItsStateAcrossRunsAndNotifiesThroughCmd) {
  SetThread(601, "pages=2&posts=2");
  const std::string state = FreshPath("state.json");
  const std::string input = FreshPath("notify_input.json");
  const std::string count = FreshPath("notify_count.txt");
  // Only the probe's path is quoted inside the command. The whole command is still one argument of
  // watch, so Quoted escapes these inner quotes on the way.
  std::string notify = "\"";
  notify += SystemPath(VELTHORN_NOTIFY_PROBE).string() + "\" " + input + " " + count;
  const std::vector<std::string> watch{"watch", "--url", ThreadUrl(601), "--state", state, "--format", "tsv",
                                       "--notify", notify};

  // Without a state file yet, only the posts of the last page are reported: two lines, both from
  // page 2.
  const CliRun first = RunCli(watch);
  EXPECT_EQ(first.ExitCode, 0u) << first.Err;
  EXPECT_EQ(std::count(first.Out.begin(), first.Out.end(), '\n'), 2) << first.Out;
  EXPECT_THAT(first.Out, HasSubstr("1\t第2页第1楼\t"));
  EXPECT_EQ(nlohmann::json::parse(FileContent(input))["threads"][0]["posts"].size(), 2u);
  EXPECT_EQ(FileContent(count), "2");

  // The same arguments again, now with the state of the first run: exit code 3 and an empty output
  // stand for no new posts.
  const CliRun nothingNew = RunCli(watch);
  EXPECT_EQ(nothingNew.ExitCode, 3u) << nothingNew.Err;
  EXPECT_EQ(nothingNew.Out, "");

  // The thread grows past the remembered page. Page 2 is read again from its third post on, its
  // first two being known, and together with page 3 that makes three new posts.
  SetThread(601, "pages=3&posts=1");
  const CliRun rolled = RunCli(watch);
  EXPECT_EQ(rolled.ExitCode, 0u) << rolled.Err;
  // The output starts with "1" and a tab at index 1, so searching from index 2 finds the tab that
  // ends the second column; the compared text is the first two columns.
  EXPECT_EQ(rolled.Out.substr(0, rolled.Out.find('\t', 2)), "1\t第2页第3楼") << rolled.Out;
  EXPECT_EQ(std::count(rolled.Out.begin(), rolled.Out.end(), '\n'), 3) << rolled.Out;
  EXPECT_EQ(nlohmann::json::parse(FileContent(input))["threads"][0]["posts"].size(), 3u);
  EXPECT_EQ(FileContent(count), "3");
  EXPECT_EQ(nlohmann::json::parse(FileContent(state))["threads"][ThreadUrl(601)]["lastPage"], 3);
}

TEST_F(WatchOnWindows, EndsANotificationThatRunsLongerThanItsTimeLimit) {
  SetThread(604, "pages=1&posts=1");
  const std::string pidFile = FreshPath("hanging_pid.txt");
  std::string notify = "\"";
  notify += SystemPath(VELTHORN_NOTIFY_PROBE).string() + "\" --hang " + pidFile;
  const CliRun run = RunCli({"watch", "--url", ThreadUrl(604), "--format", "tsv", "--notify", notify,
                             "--notify-timeout", "2"});
  // A notification that had to be ended does not turn the run into a failure: the posts were
  // reported, and the message goes to the error stream.
  EXPECT_EQ(run.ExitCode, 0u) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("the --notify command ran longer than 2 seconds and was ended"));
  const std::string pid = FileContent(pidFile);
  // The probe's process id in the file shows that it really started, so the check below is not
  // about a command that never ran.
  ASSERT_FALSE(pid.empty());
  const HANDLE probe = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(pid)));
  // No handle means that the process is already gone, which is what the test wants. Otherwise it
  // gets ten seconds to finish ending.
  if (probe != nullptr) {
    EXPECT_EQ(WaitForSingleObject(probe, 10000), WAIT_OBJECT_0) << "the probe was ended with its job";
    CloseHandle(probe);
  }
}

TEST_F(WatchOnWindows, WhatANotificationLeavesRunningEndsWithItAndHoldsNothingUp) {
  // The program left running holds the command's input and never reads it; the round's
  // document (a cell of 200 KB) is more than the pipe holds.
  SetThread(605, "pages=1&posts=1&cell=200000");
  const std::string pidFile = FreshPath("left_pid.txt");
  std::string notify = "\"";
  notify += SystemPath(VELTHORN_NOTIFY_PROBE).string() + "\" --leave " + pidFile;
  const CliRun run = RunCli({"watch", "--url", ThreadUrl(605), "--format", "tsv", "--notify", notify});
  EXPECT_EQ(run.ExitCode, 0u) << run.Err;
  // An empty error stream also rules out the time limit message: the run ended by itself although
  // the document was never read.
  EXPECT_EQ(run.Err, "");
  const std::string pid = FileContent(pidFile);
  ASSERT_FALSE(pid.empty());
  const HANDLE left = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(std::stoul(pid)));
  if (left != nullptr) {
    const DWORD ended = WaitForSingleObject(left, 10000);
    // A program that is still running is ended here, before the expectation reports it, so that a
    // failing test leaves no process behind.
    if (ended != WAIT_OBJECT_0) TerminateProcess(left, 1);
    EXPECT_EQ(ended, WAIT_OBJECT_0) << "the program it left ended with its job";
    CloseHandle(left);
  }
}

TEST_F(WatchOnWindows, FetchesThreadsSideBySide) {
  for (int id : {602, 603}) SetThread(id, "pages=1&posts=1&meet=2");
  const CliRun run = RunCli({"watch", "--json", "--url", ThreadUrl(602), "--url", ThreadUrl(603)});
  EXPECT_EQ(run.ExitCode, 0u) << run.Err;
  const nlohmann::json report = nlohmann::json::parse(run.Out);
  for (const nlohmann::json& thread : report["threads"]) {
    EXPECT_EQ(thread["posts"].size(), 1u) << thread.dump();
  }
}

// watch's own way of asking over the system's WinHTTP: gzip and deflate pages decoded (by the
// stack's option, else zlib), the last page asked for with its validators and a 304 nothing
// new, a forum's 429 kept in the state, and the threads of one forum over a few connections.
TEST_F(WatchOnWindows, AsksTheForumsPolitely) {
  // Each coding has its own thread and state file, so the first run for deflate starts as fresh as
  // the one for gzip. The second run must be silent on both streams.
  for (const auto& [id, coding] : {std::pair{606, "gzip"}, std::pair{607, "deflate"}}) {
    SetThread(id, std::string("pages=2&posts=1&validators=1&encode=") + coding);
    const std::string state = FreshPath("polite_" + std::to_string(id) + ".json");
    const std::vector<std::string> watch{"watch", "--url", ThreadUrl(id), "--state", state, "--format", "tsv"};
    const CliRun read = RunCli(watch);
    EXPECT_EQ(read.ExitCode, 0u) << coding << read.Err;
    EXPECT_THAT(read.Out, HasSubstr("1\t第2页第1楼\t")) << coding;
    const CliRun unchanged = RunCli(watch);
    EXPECT_EQ(unchanged.ExitCode, 3u) << coding << unchanged.Err;
    EXPECT_EQ(unchanged.Out + unchanged.Err, "") << coding;
  }

  // A refused thread gives exit code 3, like one without news; the error stream tells the
  // difference, and its 90 seconds come from retry=90. The state is written even though no post
  // was read.
  SetThread(608, "pages=1&posts=1&limit=429&retry=90");
  const std::string limitedState = FreshPath("polite_limited.json");
  const CliRun limited = RunCli({"watch", "--url", ThreadUrl(608), "--state", limitedState});
  EXPECT_EQ(limited.ExitCode, 3u) << limited.Err;
  EXPECT_THAT(limited.Err, HasSubstr("not asked again for 90 seconds"));
  EXPECT_TRUE(nlohmann::json::parse(FileContent(limitedState))["threads"][ThreadUrl(608)].contains("retryAt"));

  // Twenty threads, 610 to 629, with two pages each make the 40 requests that have to share a few
  // connections.
  std::vector<std::string> many{"watch", "--format", "tsv", "--per-host", "2"};
  for (int id = 610; id < 630; ++id) {
    SetThread(id, "pages=2&posts=1");
    many.insert(many.end(), {"--url", ThreadUrl(id)});
  }
  // Resets the server's counts first, so that the connections of the runs above are not added to
  // those of this one.
  velthorn::WebRequest(server_.HttpUrl("/watch/connections?reset=1"));
  const CliRun run = RunCli(many);
  EXPECT_EQ(run.ExitCode, 0u) << run.Err;
  const nlohmann::json counts =
      nlohmann::json::parse(std::string(velthorn::WebRequest(server_.HttpUrl("/watch/connections?reset=1"))));
  EXPECT_LE(counts.value(std::to_string(server_.HttpPort()), 0), 2 * 2 + 1) << "40 requests over kept connections";
}

}  // namespace
