// What both platforms' whole-file readers share: names from UTF-8 and the bound's reason.
#include "runtime/whole_file.h"

namespace velthorn {

std::filesystem::path PathFromUtf8(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string LargerThanReason(std::size_t limit) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return "it is larger than " +
         (limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB" : std::to_string(limit) + " bytes");
}

}  // namespace velthorn
