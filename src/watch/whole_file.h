// Whole files for watch: the state is replaced atomically, so a reader never sees half a
// file (they are read by app/runtime/whole_file.h).
#pragma once

#include <filesystem>
#include <string>

namespace velthorn::watch {

// Writes the bytes to a new file beside `file` and renames it over `file`: the file holds
// either its old or its new content, whatever happens meanwhile. False with the reason.
bool ReplaceWholeFile(const std::filesystem::path& file, const std::string& bytes, std::string& problem);

}  // namespace velthorn::watch
