// COM through the bindings, the working directory and the option parser.
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "runtime/command_line/command_line.h"
#include "runtime/command_line/first_page_limits_option.h"
#include "runtime/command_line/option_checks.h"
#include "runtime/platform_runtime.h"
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

void EndProcessNow(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

std::optional<int> ParseStartOptions(const std::vector<std::string>& arguments, StartOptions& options,
                                     CommandLineOutput output) {
#ifdef _WIN32
  CommandLine commandLine(
      "velthorn", "Opens the window. The two thread addresses come from 配置.ini beside the program.",
      "Exit status: 0 when the window was closed, 1 when it could not be created, 2 on a usage error.");
  commandLine.SetOutput(output);
  AddFirstPageLimitsOption(commandLine.Options(), options.FirstPageLimits);
  return commandLine.Parse(arguments);
#else
  CommandLine commandLine(
      "velthorn",
      "Opens the window. The two thread addresses come from 配置.ini beside the program or, when there is "
      "none there, from $XDG_CONFIG_HOME/velthorn/配置.ini (by default ~/.config/velthorn/配置.ini).",
      "Exit status: 0 when the window was closed (or the picture saved), 1 when the window could not be "
      "created or the picture not saved, 2 on a usage error.");
  commandLine.SetOutput(output);
  CLI::App& app = commandLine.Options();
  std::string screenshot;
  CLI::Option* screenshotOption =
      app.add_option("--screenshot", screenshot,
                     "render the window offscreen (no display needed) after pressing a fetch button, save it as "
                     "FILE.png and end")
          ->type_name("FILE.png");
  app.add_option("--button", options.ScreenshotButton, "the fetch button that --screenshot presses (default 1)")
      ->type_name("1|2")
      ->check(OneOf({"1", "2"}))
      ->needs(screenshotOption);
  AddFirstPageLimitsOption(app, options.FirstPageLimits);
  if (std::optional<int> status = commandLine.Parse(arguments)) return status;
  if (screenshotOption->count() > 0) {
    // Made absolute now: the working directory becomes the program's directory later.
    std::error_code ignored;
    options.ScreenshotFile = std::filesystem::absolute(screenshot, ignored).string();
  }
  return std::nullopt;
#endif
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
