// The notification command on Windows: cmd /c with a pipe on its standard input and our
// standard error as its output; the count is set in our environment, which it inherits.
#include "watch/notify_command.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "app/runtime/owned_handle_win.h"
#include "winapi/system/code_page_win.h"

namespace velthorn::watch {

namespace {

std::string SystemErrorText(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

std::string RunNotifyCommand(const std::string& command, const std::string& input, std::size_t newCount) {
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
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return SystemErrorText("cannot start cmd.exe");
  }
  CloseHandle(process.hThread);
  OwnedHandle processHandle;
  *processHandle.Receive() = process.hProcess;
  readEnd.Close();
  output.Close();

  // A command that stops reading is not a failure of ours: writing just ends.
  std::size_t written = 0;
  while (written < input.size()) {
    DWORD count = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 16));
    if (!WriteFile(writeEnd.Get(), input.data() + written, chunk, &count, nullptr) || count == 0) break;
    written += count;
  }
  writeEnd.Close();

  WaitForSingleObject(processHandle.Get(), INFINITE);
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(processHandle.Get(), &exitCode)) return SystemErrorText("cannot learn how it ended");
  return exitCode == 0 ? "" : "exited with status " + std::to_string(exitCode);
}

}  // namespace velthorn::watch
