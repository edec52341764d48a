// Whole files for watch: its configuration and state are read in one piece, with a bound.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace velthorn::watch {

// A file name that arrived in UTF-8 (the command line on every platform) as a path.
std::filesystem::path PathFromUtf8(const std::string& name);

// Every byte of a regular file of at most `limit` bytes; null otherwise, with the reason in
// `problem` ("No such file or directory", "is a directory", "larger than 1 MiB", ...).
// `missing` tells a file that does not exist from one that cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::size_t limit,
                                         std::string& problem, bool* missing = nullptr);

}  // namespace velthorn::watch
