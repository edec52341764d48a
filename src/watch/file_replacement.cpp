// The leftovers of replacements that never finished, alike on both platforms.
#include "watch/file_replacement.h"

#include <system_error>

namespace velthorn::watch {

void RemoveLeftoverTemporaryFiles(const std::filesystem::path& target) {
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
