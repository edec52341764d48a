// velthorn-cli's entry point on Windows: the wide command line becomes the UTF-8 arguments
// the commands take, and the console shows their UTF-8 output.
#include <windows.h>

#include <string>
#include <vector>

#include "winapi/system/code_page_win.h"

int RunCommandLineUtf8(int argc, char** argv);  // main.cpp, built under this name here

int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  for (int index = 0; index < argc; ++index) arguments.push_back(velthorn::CodePageFromWide(CP_UTF8, argv[index]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return RunCommandLineUtf8(argc, pointers.data());
}
