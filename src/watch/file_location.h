// Where a name that watch writes to finally leads, its symbolic links followed as the kernel
// follows them in a folder that others may write to (Linux's fs.protected_symlinks): in a
// sticky folder writable by every user (the system's temporary folder), a link is followed
// only when it belongs to the user or to the folder's owner. So a link another user planted
// there never makes watch write, create or lock a file where that user chose; a link among
// one's own files is followed as ever.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velthorn::watch {

// The file `file` finally names (the file itself when it is no link), the folders on the way
// resolved too; a file or folders that do not exist yet are where the name puts them. None
// with the reason in `problem` when a link on the way may not be followed, or links lead
// round in a loop.
std::optional<std::filesystem::path> FinalTargetOf(const std::filesystem::path& file, std::string& problem);

}  // namespace velthorn::watch
