// The notification command on Windows: cmd /c in a job object of its own, with a pipe on its
// standard input and our standard error as its output; the count is set in our environment,
// which it inherits. The input is written by a thread of its own, so that a command that never
// reads it holds up nothing; at the time limit, or on an interruption, the job is ended with
// everything the command started, and so is whatever it leaves running when it ends.
#include "watch/notify_command.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>

#include "runtime/owned_handle_win.h"
#include "watch/interruption.h"
#include "winapi/system/code_page_win.h"

namespace velthorn::watch {

namespace {

std::string SystemErrorText(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

// A command that stops reading is not a failure of ours: writing just ends.
void WriteInput(HANDLE pipe, const std::string& input) {
  std::size_t written = 0;
  while (written < input.size()) {
    DWORD count = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 16));
    if (!WriteFile(pipe, input.data() + written, chunk, &count, nullptr) || count == 0) break;
    written += count;
  }
}

}  // namespace

std::string RunNotifyCommand(const std::string& command, const std::string& input, std::size_t newCount,
                             std::chrono::seconds timeLimit) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  OwnedHandle readEnd;
  OwnedHandle writeEnd;
  if (!CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inheritable, 0)) return SystemErrorText("cannot make a pipe");
  SetHandleInformation(writeEnd.Get(), HANDLE_FLAG_INHERIT, 0);
  // Our standard error, as a handle the command can inherit.
  OwnedHandle output;
  const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
  if (standardError != nullptr && standardError != INVALID_HANDLE_VALUE) {
    DuplicateHandle(GetCurrentProcess(), standardError, GetCurrentProcess(), output.Receive(), 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
  }
  OwnedHandle job;
  *job.Receive() = CreateJobObjectW(nullptr, nullptr);
  if (job.Get() == nullptr) return SystemErrorText("cannot make a job object");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

  SetEnvironmentVariableW(L"VELTHORN_NEW_COUNT", std::to_wstring(newCount).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd.Get();
  startup.hStdOutput = output.Get();
  startup.hStdError = output.Get();
  // /s takes the outer quotes away and leaves the command as the user wrote it.
  std::wstring commandLine = L"cmd.exe /d /s /c \"" + WideFromCodePage(CP_UTF8, command) + L"\"";
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &process)) {
    return SystemErrorText("cannot start cmd.exe");
  }
  OwnedHandle processHandle;
  *processHandle.Receive() = process.hProcess;
  AssignProcessToJobObject(job.Get(), process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  readEnd.Close();
  output.Close();

  // The writer owns the pipe's end from here and closes it, so the command sees where its input ends.
  const HANDLE pipe = writeEnd.Get();
  *writeEnd.Receive() = nullptr;
  const auto writeAndClose = [pipe, &input] {
    WriteInput(pipe, input);
    CloseHandle(pipe);
  };
  std::thread writer;
  try {
    writer = std::thread(writeAndClose);
  } catch (const std::system_error&) {
    writeAndClose();
  }
  const auto end = std::chrono::steady_clock::now() + timeLimit;
  DWORD waited = WAIT_TIMEOUT;
  while (waited == WAIT_TIMEOUT && !Interrupted() && std::chrono::steady_clock::now() < end) {
    waited = WaitForSingleObject(processHandle.Get(), 20);
  }
  std::string problem;
  if (waited != WAIT_OBJECT_0) {
    problem = Interrupted() ? "was ended by the interruption" : RanTooLong(timeLimit);
  }
  // What the command left running ends with it, as the job's closing would end it, and
  // before the writer is waited for: a program left holding the input would keep a write
  // waiting for ever. The end of the last holder ends a write still waiting.
  TerminateJobObject(job.Get(), 1);
  WaitForSingleObject(processHandle.Get(), INFINITE);
  if (writer.joinable()) writer.join();
  if (!problem.empty()) return problem;
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(processHandle.Get(), &exitCode)) return SystemErrorText("cannot learn how it ended");
  return exitCode == 0 ? "" : "exited with status " + std::to_string(exitCode);
}

}  // namespace velthorn::watch
