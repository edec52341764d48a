// The user's configuration file as the base-directory convention of the desktop places it,
// and the one step that turns to it when the program's own 配置.ini is missing.
#include "runtime/user_configuration.h"

#include <cstdlib>
#include <system_error>

#include "runtime/configuration_keys.h"

namespace velthorn {

namespace {

const std::filesystem::path kConfigurationName = std::filesystem::path(kConfigurationFileNameUtf8);

bool IsAbsoluteDirectory(const char* value) { return value != nullptr && value[0] == '/'; }

}  // namespace

std::filesystem::path UserConfigurationFile(const char* xdgConfigHome, const char* home) {
  std::filesystem::path base;
  if (IsAbsoluteDirectory(xdgConfigHome)) {
    base = xdgConfigHome;
  } else if (IsAbsoluteDirectory(home)) {
    base = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return base / "velthorn" / kConfigurationName;
}

std::filesystem::path ConfigurationFileToRead(const std::filesystem::path& requested,
                                              const std::filesystem::path& programDirectory) {
  if (programDirectory.empty() ||
      requested.lexically_normal() != (programDirectory / kConfigurationName).lexically_normal()) {
    return requested;
  }
  std::error_code error;
  if (std::filesystem::status(requested, error).type() != std::filesystem::file_type::not_found) {
    return requested;
  }
  const std::filesystem::path user = UserConfigurationFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  return user.empty() ? requested : user;
}

}  // namespace velthorn
