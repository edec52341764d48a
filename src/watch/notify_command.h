// --notify: hands the new posts of a round to a command of the user's choice, for a bounded
// time.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace velthorn::watch {

// Runs COMMAND through the system's shell (/bin/sh -c; on Windows cmd /c) with `input` on
// its standard input and VELTHORN_NEW_COUNT=newCount in its environment; what it prints goes
// to our standard error, so that it never mixes into the posts. No post text is ever placed
// in its command line. The command runs in a process group (on Windows a job object) of its
// own: when it runs longer than `timeLimit`, or an interruption comes (Interrupted()), it is
// ended with everything it started. Gives what went wrong ("exited with status 5", "ran
// longer than 60 seconds and was ended"), or the empty text when it exited with 0.
std::string RunNotifyCommand(const std::string& command, const std::string& input, std::size_t newCount,
                             std::chrono::seconds timeLimit);

// What RunNotifyCommand gives for a command it ended at its time limit.
inline std::string RanTooLong(std::chrono::seconds timeLimit) {
  return "ran longer than " + std::to_string(timeLimit.count()) + (timeLimit.count() == 1 ? " second" : " seconds") +
         " and was ended";
}

}  // namespace velthorn::watch
