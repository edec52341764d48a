// Where a program's command line says what it has to say: the help and the version, or a
// usage error. A console program prints them; a window program may have nowhere to print.
#pragma once

#include <string>

namespace velthorn {

// `text` is whole lines: the help or the version (isError false) or a usage error (true).
using CommandLineOutput = void (*)(const std::string& text, bool isError);

// Standard output for the help and the version, standard error for a usage error.
void PrintToStandardStreams(const std::string& text, bool isError);

}  // namespace velthorn
