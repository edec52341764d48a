// velthorn.exe's command line: its arguments in UTF-8, and where what it says goes. A window
// program has no console of its own; started from Explorer or a shortcut it has no standard
// output either.
#pragma once

#include <string>
#include <vector>

namespace velthorn {

// The arguments of the wide command line, without the program's name, in UTF-8.
std::vector<std::string> ProgramArgumentsUtf8();

// To standard output (the help, the version) or standard error (a usage error) where they
// lead to a console, a pipe or a file; else in a message box.
void TellInStreamOrBox(const std::string& text, bool isError);

}  // namespace velthorn
