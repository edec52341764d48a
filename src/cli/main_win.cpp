// velthorn-cli's entry point on Windows: the wide command line becomes the UTF-8 arguments
// the commands take, and their output goes out as bytes, or to a console as characters.
#include <windows.h>

#include <string>
#include <vector>

#include "cli/console_output_win.h"
#include "winapi/system/code_page_win.h"

int RunCommandLineUtf8(int argc, char** argv);  // main.cpp, built under this name here

int wmain(int argc, wchar_t** argv) {
  const velthorn::cli::ConsoleOutput output;
  std::vector<std::string> arguments;
  for (int index = 0; index < argc; ++index) arguments.push_back(velthorn::CodePageFromWide(CP_UTF8, argv[index]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return RunCommandLineUtf8(argc, pointers.data());
}
