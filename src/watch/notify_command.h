// --notify: hands the new posts of a round to a command of the user's choice.
#pragma once

#include <cstddef>
#include <string>

namespace velthorn::watch {

// Runs COMMAND through the system's shell (/bin/sh -c; on Windows cmd /c) with `input` on
// its standard input and VELTHORN_NEW_COUNT=newCount in its environment; what it prints goes
// to our standard error, so that it never mixes into the posts. No post text is ever placed
// in its command line. Gives what went wrong, or the empty text when it exited with 0.
std::string RunNotifyCommand(const std::string& command, const std::string& input, std::size_t newCount);

}  // namespace velthorn::watch
