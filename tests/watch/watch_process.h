// velthorn-cli watch as a background process: its standard error can be watched while it
// runs, a signal ends it, and several run at once.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class BackgroundCli {
 public:
  explicit BackgroundCli(const std::vector<std::string>& arguments);
  // The same with standard output on the descriptor given (a pipe that nobody reads); `Out`
  // stays empty.
  BackgroundCli(const std::vector<std::string>& arguments, int output);
  ~BackgroundCli();  // kills the process if it still runs
  BackgroundCli(const BackgroundCli&) = delete;
  BackgroundCli& operator=(const BackgroundCli&) = delete;

  bool Started() const { return child_ > 0; }
  // True as soon as its standard error holds `text`; false when `within` passes first.
  bool WaitForErr(const std::string& text, std::chrono::seconds within) const;
  // Sends the signal and waits for the process to end, at most `within`: its exit status,
  // 128 + the signal when a signal ended it (as the shell tells it), or -1 when it did not
  // end in time.
  int Stop(int signal, std::chrono::seconds within);
  // Waits for the process to end by itself, at most `within` (then it is killed): as Stop.
  int Wait(std::chrono::seconds within);

  std::string Out() const;
  std::string Err() const;

 private:
  pid_t child_ = -1;
  std::string outPath_;
  std::string errPath_;
};
