// A notification command for the Windows watch tests: copies its standard input, byte for
// byte, to the file named first, and VELTHORN_NEW_COUNT to the file named second (cmd's own
// tools under Wine page or drop what they copy). With --hang FILE it writes its process id
// to FILE and waits for ever, as a command that never ends; with --leave FILE it starts
// itself with --hang FILE, handing on its standard input, and ends at once without reading
// it, as a command that leaves a program running.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--hang") {
    std::FILE* pid = std::fopen(argv[2], "wb");
    if (pid == nullptr) return 1;
    std::fprintf(pid, "%lu", GetCurrentProcessId());
    std::fclose(pid);
    Sleep(INFINITE);
  }
  if (argc == 3 && std::string(argv[1]) == "--leave") {
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return 1;
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --hang \"";
    for (const char* at = argv[2]; *at != '\0'; ++at) commandLine += static_cast<wchar_t>(*at);  // an ASCII path
    commandLine += L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
      return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Ends once the program it left has said who it is.
    const std::string pidFile = argv[2];
    for (int wait = 0; wait < 1000; ++wait) {
      WIN32_FILE_ATTRIBUTE_DATA attributes{};
      if (GetFileAttributesExA(pidFile.c_str(), GetFileExInfoStandard, &attributes) && attributes.nFileSizeLow > 0) {
        return 0;
      }
      Sleep(10);
    }
    return 1;
  }
  if (argc != 3) return 2;
  _setmode(_fileno(stdin), _O_BINARY);
  std::FILE* input = std::fopen(argv[1], "wb");
  std::FILE* count = std::fopen(argv[2], "wb");
  if (input == nullptr || count == nullptr) return 1;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) std::fwrite(chunk, 1, got, input);
  const char* value = std::getenv("VELTHORN_NEW_COUNT");
  std::fputs(value != nullptr ? value : "", count);
  std::fclose(count);
  std::fclose(input);
  return 0;
}
