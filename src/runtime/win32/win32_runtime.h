// The runtime operations over the system, shared by the window and the command line on
// Windows: program directory, INI values, the local clock and the plain GET.
#pragma once

#include <filesystem>

#include "runtime/http_get_limits.h"
#include "seams/window_operations.h"

namespace velthorn {

// The directory of the program file from its module file name, code page 936, without a
// trailing backslash.
Text Win32ProgramDirectory();
// A file name as the system's code builds it (code page 936) as a path of this system.
std::filesystem::path Win32PathFromText(const Text& fileName);
// Our own INI reader (code page 936 and UTF-8 files), never the system's, whose reading
// depends on the machine's ANSI code page.
Text Win32ReadIniValue(const Text& fileName, const Text& section, const Text& key);
DateTime Win32CurrentDateTime();

// Implements the runtime operations once for the Windows front ends that derive from it; the
// plain GET keeps to the limits it is given.
class Win32RuntimeOperations : public WindowOperations {
 public:
  explicit Win32RuntimeOperations(const HttpGetLimits& httpGetLimits = {}) : httpGetLimits_(httpGetLimits) {}

  Text ProgramDirectory() override { return Win32ProgramDirectory(); }
  Text ReadIniValue(const Text& fileName, const Text& section, const Text& key) override {
    return Win32ReadIniValue(fileName, section, key);
  }
  DateTime CurrentDateTime() override { return Win32CurrentDateTime(); }
  ByteBuffer HttpGet(const Text& address) override;

 private:
  HttpGetLimits httpGetLimits_;
};

}  // namespace velthorn
