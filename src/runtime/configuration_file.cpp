// The configuration's bytes go to the INI reader of the stand-ins, which decodes them and
// knows the private-profile-string rules but opens no file itself.
#include "runtime/configuration_file.h"

#include "runtime/whole_file.h"
#include "winapi/profile/private_profile.h"
#include "winapi/profile/profile_text.h"

namespace velthorn {

std::optional<Text> ReadConfigurationText(const std::filesystem::path& file, std::string& problem) {
  WholeFile read;
  if (!read.Read(file, kMaxConfigurationBytes, problem)) return std::nullopt;
  return profile::ProfileText(read.Bytes(), problem);
}

Text ReadConfigurationValue(const std::filesystem::path& file, const Text& section, const Text& key) {
  std::string problem;
  const std::optional<Text> text = ReadConfigurationText(file, problem);
  if (!text) return {};
  return profile::FindProfileValueInText(*text, section, key);
}

}  // namespace velthorn
