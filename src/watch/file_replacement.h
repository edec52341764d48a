// Replacing a file that others may read at any moment, as watch replaces its state file: a
// reader sees the old content or the new one, never a part, and the replacement neither
// follows a link nor loosens the file's mode. The caller gives the file a name finally leads
// to (file_location.h), so that a symbolic link stays a link.
#pragma once

#include <filesystem>
#include <string>

namespace velthorn::watch {

// Who may read a new file: its owner alone (a state, cookies), or whom the user's umask lets
// read any new file (a feed for a reader or a web server that runs as a user of its own).
enum class NewFileReaders { OwnerAlone, AsTheUmaskSays };

// Writes the bytes to a new, exclusively created file in the target's folder, with the mode
// of the file it replaces or, for a new one, 0600 or the umask's, flushes it to the disk and
// renames it over the target (over a link that took its place meanwhile, never through it).
// On Windows the folder's access list decides who reads a new file. False with the reason.
bool ReplaceWholeFile(const std::filesystem::path& target, const std::string& bytes, std::string& problem,
                      NewFileReaders readers = NewFileReaders::OwnerAlone);

// Removes what a replacement that never finished (a killed run) left beside the target. Only
// for a caller that knows no replacement of the file is under way: one that holds its lock.
void RemoveLeftoverTemporaryFiles(const std::filesystem::path& target);

// How the temporary files of a replacement are named: the target's name, then this, then
// random characters.
inline constexpr const char* kTemporaryInfix = ".tmp-";

}  // namespace velthorn::watch
