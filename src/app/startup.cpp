// COM through the bindings, the working directory and the option parser.
#include "app/startup.h"

#include <filesystem>
#include <string_view>

#include "app/platform/runtime_operations.h"
#include "http/winhttp_bindings.h"

namespace velthorn {

ComApartment::ComApartment() { bound::CoInitialize(nullptr); }
ComApartment::~ComApartment() { bound::CoUninitialize(); }

void EnterProgramDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(NativePathFromText(RuntimeProgramDirectory()), ignored);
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

}  // namespace velthorn
