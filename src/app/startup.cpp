// COM through the bindings, the working directory and the option parser.
#include "app/startup.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/runtime/platform_runtime.h"
#include "seams/system_bindings.h"

namespace velthorn {

ComApartment::ComApartment() : initialization_(bound::CoInitialize(nullptr)) {}

// A failed initialisation (neither S_OK nor S_FALSE) is not undone: that would undo another's.
ComApartment::~ComApartment() {
  if (initialization_ == S_OK || initialization_ == S_FALSE) bound::CoUninitialize();
}

void EnterProgramDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(PlatformPathFromText(PlatformProgramDirectory()), ignored);
}

StartOptions ParseStartOptions(int argc, char** argv) {
  StartOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--screenshot" && hasValue) {
      // Made absolute now: the working directory becomes the program's directory later.
      std::error_code ignored;
      options.ScreenshotFile = std::filesystem::absolute(argv[++i], ignored).string();
    } else if (argument == "--button" && hasValue && (std::string_view(argv[i + 1]) == "1" ||
                                                      std::string_view(argv[i + 1]) == "2")) {
      options.ScreenshotButton = argv[++i][0] - '0';
    } else {
      options.Error = "velthorn: unexpected argument '" + std::string(argument) + "'";
      return options;
    }
  }
  if (options.ScreenshotButton != 1 && !options.ScreenshotFile) options.Error = "velthorn: --button needs --screenshot";
  return options;
}

std::string WindowCannotBeCreatedReason(const StartOptions& options) {
  const auto isSet = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (options.ScreenshotFile || isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) return {};
  return "velthorn: cannot create the window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
         "  Run it in a desktop session, under xvfb-run, or with --screenshot FILE.png.";
}

}  // namespace velthorn
