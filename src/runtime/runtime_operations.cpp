// Runtime operations over /proc, the INI reader, the C clock and libcurl.
#include "runtime/runtime_operations.h"

#include <algorithm>
#include <ctime>
#include <string_view>
#include <system_error>

#include "runtime/configuration_file.h"
#include "runtime/http_get.h"
#include "runtime/user_configuration.h"
#include "text/utf8.h"
#include "winapi/profile/private_profile.h"

namespace velthorn {

// Follows the link to the running executable and drops the file name. When the link cannot be read
// the text is empty, and ConfigurationFileToRead then keeps to the requested name.
Text RuntimeProgramDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  std::string directory = program.parent_path().string();
  while (!directory.empty() && directory.back() == '/') directory.pop_back();
  return TextFromUtf8(directory);
}

std::filesystem::path NativePathFromText(const Text& fileName) {
  // Converted before the separators are changed: a trail byte of a double-byte character
  // may be 0x5C, the code of "\".
  std::string path = TextToUtf8(fileName);
  std::replace(path.begin(), path.end(), '\\', '/');
  return std::filesystem::path(path);
}

std::filesystem::path RuntimeConfigurationFileToRead(const Text& fileName) {
  // Both paths go through the same conversion, so that they compare equal when the name is the
  // program's own file.
  return ConfigurationFileToRead(NativePathFromText(fileName), NativePathFromText(RuntimeProgramDirectory()));
}

Text RuntimeReadIniValue(const Text& fileName, const Text& section, const Text& key) {
  // Leading spaces go first, since they would spoil that comparison; a name of nothing but spaces
  // reads no file.
  const std::string_view name = profile::WithoutLeadingProfileSpaces(fileName);
  if (name.empty()) return {};
  return ReadConfigurationValue(RuntimeConfigurationFileToRead(Text(name)), section, key);
}

DateTime RuntimeCurrentDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// The qualified call reaches the free function, which this member's name hides. Only the body is
// passed on, so a failed request looks like an empty answer.
ByteBuffer RuntimeWindowOperations::HttpGet(const Text& address) {
  return velthorn::HttpGet(address, httpGetLimits_).Body;
}

}  // namespace velthorn
