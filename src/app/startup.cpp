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
  bool buttonGiven = false;
  const auto fail = [&options](std::string error) {
    options.Error = "velthorn: " + std::move(error);
    return options;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--help" || argument == "-h") {
      options.Help = true;
      return options;
    }
    if (argument == "--screenshot") {
      if (!hasValue) return fail("--screenshot needs the name of the picture to save (FILE.png)");
      // Made absolute now: the working directory becomes the program's directory later.
      std::error_code ignored;
      options.ScreenshotFile = std::filesystem::absolute(argv[++i], ignored).string();
    } else if (argument == "--button") {
      if (!hasValue) return fail("--button needs the button to press: 1 or 2");
      const std::string_view value = argv[++i];
      if (value != "1" && value != "2") return fail("--button takes 1 or 2, not '" + std::string(value) + "'");
      options.ScreenshotButton = value[0] - '0';
      buttonGiven = true;
    } else {
      return fail("unexpected argument '" + std::string(argument) + "'");
    }
  }
  if (buttonGiven && !options.ScreenshotFile) return fail("--button needs --screenshot");
  return options;
}

std::string ScreenshotCannotBeSavedReason(const StartOptions& options) {
  if (!options.ScreenshotFile) return {};
  const std::filesystem::path folder = std::filesystem::path(*options.ScreenshotFile).parent_path();
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return {};
  return "velthorn: cannot save the picture as " + *options.ScreenshotFile + ": there is no folder " +
         folder.string();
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
