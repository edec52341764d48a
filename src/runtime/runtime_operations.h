// The runtime half of the window operations, the same for every front end on POSIX:
// program directory, INI values, the local clock and the plain GET.
#pragma once

#include <filesystem>

#include "runtime/http_get_limits.h"
#include "seams/window_operations.h"

namespace velthorn {

// The directory of the running program file (code page 936, no trailing separator).
Text RuntimeProgramDirectory();

// A file name as the system's code would build it (code page 936, "\" separators, for
// example ProgramDirectory + "\配置.ini") as a path of this file system.
std::filesystem::path NativePathFromText(const Text& fileName);

// The file read for that name: the program's own 配置.ini, while there is none beside the
// program, is the one in the user's configuration directory (user_configuration.h).
std::filesystem::path RuntimeConfigurationFileToRead(const Text& fileName);

// The value from the named INI file; the program's own 配置.ini, while there is none beside
// the program, is read from the user's configuration directory (user_configuration.h).
Text RuntimeReadIniValue(const Text& fileName, const Text& section, const Text& key);
DateTime RuntimeCurrentDateTime();

// Implements the runtime operations once for the front ends that derive from it; the plain
// GET keeps to the limits it is given.
class RuntimeWindowOperations : public WindowOperations {
 public:
  explicit RuntimeWindowOperations(const HttpGetLimits& httpGetLimits = {}) : httpGetLimits_(httpGetLimits) {}

  Text ProgramDirectory() override { return RuntimeProgramDirectory(); }
  Text ReadIniValue(const Text& fileName, const Text& section, const Text& key) override {
    return RuntimeReadIniValue(fileName, section, key);
  }
  DateTime CurrentDateTime() override { return RuntimeCurrentDateTime(); }
  ByteBuffer HttpGet(const Text& address) override;

 private:
  HttpGetLimits httpGetLimits_;
};

}  // namespace velthorn
