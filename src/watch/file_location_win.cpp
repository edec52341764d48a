// On Windows no folder is shared the way a sticky temporary folder is (every user has a
// temporary folder of his own, and making a link takes a privilege): links are followed as
// they stand.
#include <system_error>

#include "watch/file_location.h"

namespace velthorn::watch {

namespace {

// More links in a row than this is a loop, as the system counts them.
constexpr int kMostLinksFollowed = 40;

}  // namespace

std::optional<std::filesystem::path> FinalTargetOf(const std::filesystem::path& file, std::string& problem) {
  std::filesystem::path current = file;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) return current;
    const std::filesystem::path link = std::filesystem::read_symlink(current, error);
    if (error) return current;
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  problem = "its links lead round in a loop";
  return std::nullopt;
}

}  // namespace velthorn::watch
