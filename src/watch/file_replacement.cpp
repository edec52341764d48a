// The parts of a replacement that both platforms share: where the final target is, and the
// leftovers of replacements that never finished.
#include "watch/file_replacement.h"

#include <system_error>

namespace velthorn::watch {

namespace {

// More links in a row than this is a loop; the system itself gives up at 40.
constexpr int kMostLinksFollowed = 40;

}  // namespace

std::filesystem::path FinalTarget(const std::filesystem::path& file) {
  std::filesystem::path current = file;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) return current;
    const std::filesystem::path link = std::filesystem::read_symlink(current, error);
    if (error) return current;
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return current;
}

void RemoveLeftoverTemporaryFiles(const std::filesystem::path& file) {
  const std::filesystem::path target = FinalTarget(file);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::filesystem::path::string_type prefix =
      target.filename().native() + std::filesystem::path(kTemporaryInfix).native();
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::filesystem::path::string_type name = entry->path().filename().native();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    // A link is removed itself, never what it names.
    std::error_code ignored;
    const std::filesystem::file_status status = entry->symlink_status(ignored);
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
      std::filesystem::remove(entry->path(), ignored);
    }
  }
}

}  // namespace velthorn::watch
