// The names in 配置.ini that the window's start-up and watch read: the file's own name, and
// the section and keys of each of the two threads.
#pragma once

#include <string_view>

#include "seams/text_types.h"

namespace velthorn {

// 配置.ini: in code page 936 as the window names it beside the program (ProgramDirectory, "\"
// and this), and the same name as a path of this file system (the user's configuration file).
inline constexpr std::string_view kConfigurationFileName = "\xC5\xE4\xD6\xC3.ini";
inline constexpr std::u8string_view kConfigurationFileNameUtf8 = u8"配置.ini";

// The program's own 配置.ini as the window names it: the program's directory (code page 936,
// no trailing separator), "\" and the file's name.
Text ProgramConfigurationFileName(const Text& programDirectory);

// Where thread 1 or thread 2 is configured, in code page 936: the section 帖子N, its first
// page's address under 网址N and, for watch only, its layout under 布局N.
struct ThreadConfigurationKeys {
  Text Section;
  Text AddressKey;
  Text LayoutKey;
};
ThreadConfigurationKeys ConfiguredThreadKeys(int thread);

}  // namespace velthorn
