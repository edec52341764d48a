// The platform start of the window thread (COM for the thread, the program's directory as
// working directory) and the program's command-line options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/command_line/command_line_output.h"
#include "runtime/http_get_limits.h"
#include "winapi/win_types.h"

namespace velthorn {

// COM is initialised for the calling thread, through the bindings table, for the lifetime
// of this object, and uninitialised once on the same thread.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT initialization_;
};

// Makes the program's directory the working directory.
void EnterProgramDirectory();

// Ends the process at once with that status, once its output is written out: the program's
// static objects are not destroyed, so a thread that still runs cannot meet them half gone.
[[noreturn]] void EndProcessNow(int status);

struct StartOptions {
  // --screenshot FILE: open offscreen, press a fetch button, save the window as a PNG, end
  // (Qt's offscreen window: not on Windows).
  std::optional<std::string> ScreenshotFile;
  int ScreenshotButton = 1;  // --button 1|2
  // --first-page-limits: the start-up downloads' limits, at most the platform's.
  HttpGetLimits FirstPageLimits;
};

// Reads the program's arguments (UTF-8, without the program's name) into `options`. None: go
// on and open the window; otherwise the exit status to end with, once the help or the
// version or the usage error was told through `output`.
std::optional<int> ParseStartOptions(const std::vector<std::string>& arguments, StartOptions& options,
                                     CommandLineOutput output = PrintToStandardStreams);

// Why the window cannot be created here (no display to show it on), or empty when it can.
// Checked before Qt starts, which would otherwise end the program with an abort.
std::string WindowCannotBeCreatedReason(const StartOptions& options);

// Why the picture of --screenshot cannot be saved where it is asked for (its folder is
// missing), or empty; checked before the start-up downloads, so the user need not wait.
std::string ScreenshotCannotBeSavedReason(const StartOptions& options);

}  // namespace velthorn
