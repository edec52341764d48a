// The sub-commands of velthorn-cli, one file each. Arguments arrive in UTF-8 without the
// program and command names; each returns the process exit status (2: usage error).
#pragma once

#include <string>
#include <vector>

namespace velthorn::cli {

using Arguments = std::vector<std::string>;

int RunPostsCommand(const Arguments& arguments);
int RunMatchCommand(const Arguments& arguments);
int RunRequestCommand(const Arguments& arguments);
int RunWatchCommand(const Arguments& arguments);
int RunThreadsCommand(const Arguments& arguments);

}  // namespace velthorn::cli
