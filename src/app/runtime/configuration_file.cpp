// The configuration's bytes go to the INI reader of the stand-ins, which knows the
// private-profile-string rules but opens no file itself.
#include "app/runtime/configuration_file.h"

#include "app/runtime/whole_file.h"
#include "winapi/profile/private_profile.h"

namespace velthorn {

std::optional<std::string> ReadConfigurationFile(const std::filesystem::path& file, std::string& problem) {
  WholeFile read;
  if (!read.Read(file, kMaxConfigurationBytes, problem)) return std::nullopt;
  return std::string(read.Bytes());
}

Text ReadConfigurationValue(const std::filesystem::path& file, const Text& section, const Text& key) {
  std::string problem;
  const std::optional<std::string> bytes = ReadConfigurationFile(file, problem);
  if (!bytes) return {};
  return profile::FindProfileValue(*bytes, section, key);
}

}  // namespace velthorn
