// Where an installed program finds 配置.ini when there is none beside it: the user's own
// configuration directory, since the program's directory (/usr/bin) is not the user's to write.
#pragma once

#include <filesystem>

namespace velthorn {

// $XDG_CONFIG_HOME/velthorn/配置.ini, or $HOME/.config/velthorn/配置.ini when XDG_CONFIG_HOME
// is unset, empty or relative (a relative one is not a valid base directory); empty when
// neither gives an absolute directory. Either argument may be null (the variable is unset).
std::filesystem::path UserConfigurationFile(const char* xdgConfigHome, const char* home);

// The file to read for a file name the program built: the program's own 配置.ini while it
// exists, otherwise the user's configuration file (from this process's environment); any
// other name is read as it is.
std::filesystem::path ConfigurationFileToRead(const std::filesystem::path& requested,
                                              const std::filesystem::path& programDirectory);

}  // namespace velthorn
