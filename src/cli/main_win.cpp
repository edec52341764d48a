// velthorn-cli's entry point on Windows: the wide command line becomes the UTF-8 arguments
// the commands take, and the console shows their UTF-8 output.
#include <windows.h>

#include <string>
#include <vector>

int RunCommandLineUtf8(int argc, char** argv);  // main.cpp, built under this name here

namespace {
std::string Utf8FromWide(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();  // the terminator
  return text;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  for (int index = 0; index < argc; ++index) arguments.push_back(Utf8FromWide(argv[index]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return RunCommandLineUtf8(argc, pointers.data());
}
