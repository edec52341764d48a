// Spawns velthorn-cli with its output on temporary files and polls them.
#include "watch/watch_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/cli_process.h"
#include "watch/watch_fixture.h"
#include "support/test_run_arguments.h"

BackgroundCli::BackgroundCli(const std::vector<std::string>& arguments) : BackgroundCli(arguments, -1) {}

BackgroundCli::BackgroundCli(const std::vector<std::string>& arguments, int output) {
  static int started = 0;
  const std::string number = std::to_string(++started);
  outPath_ = WriteTemporaryFile("background_stdout_" + number, "");
  errPath_ = WriteTemporaryFile("background_stderr_" + number, "");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_TRUNC, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_TRUNC, 0);
  std::string program = VELTHORN_CLI_PATH;
  std::vector<std::string> copies = ArgumentsOfTestRun(arguments);
  std::vector<char*> argv{program.data()};
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (posix_spawn(&child_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) child_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

BackgroundCli::~BackgroundCli() {
  if (child_ > 0) Stop(SIGKILL, std::chrono::seconds(10));
}

bool BackgroundCli::WaitForErr(const std::string& text, std::chrono::seconds within) const {
  const auto end = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < end) {
    if (Err().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Err().find(text) != std::string::npos;
}

int BackgroundCli::Stop(int signal, std::chrono::seconds within) {
  if (child_ <= 0) return -1;
  ::kill(child_, signal);
  return Wait(within);
}

int BackgroundCli::Wait(std::chrono::seconds within) {
  if (child_ <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + within;
  int status = 0;
  while (::waitpid(child_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, &status, 0);
      child_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  child_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::string BackgroundCli::Out() const { return FileContent(outPath_); }
std::string BackgroundCli::Err() const { return FileContent(errPath_); }
