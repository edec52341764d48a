// 配置.ini read whole, within its bound, and decoded as Windows editors save it, for the
// window's INI values and for watch: one way to open it on both platforms.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "seams/text_types.h"

namespace velthorn {

// The largest configuration file read (1 MiB): two addresses need far less, and nothing
// beyond this is ever held in memory for it.
inline constexpr std::size_t kMaxConfigurationBytes = std::size_t{1} << 20;

// The file's text in code page 936, whether it was saved in code page 936, UTF-8 or UTF-16;
// null with the reason when it cannot be read ("No such file or directory", "it is a
// directory", "it is larger than 1 MiB", ...) or decoded ("UTF-16 text with an odd number of
// bytes", ...).
std::optional<Text> ReadConfigurationText(const std::filesystem::path& file, std::string& problem);

// The value of `key` in `section` (code page 936, as the INI reader gives it); empty when the
// file cannot be read or decoded, as when it is missing.
Text ReadConfigurationValue(const std::filesystem::path& file, const Text& section, const Text& key);

}  // namespace velthorn
