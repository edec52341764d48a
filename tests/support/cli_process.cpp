// Spawns the binary with its three standard streams on temporary files (no shell).
#include "support/cli_process.h"
#include "support/test_run_arguments.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The files written for a test program, removed when it ends.
class TemporaryFiles {
 public:
  ~TemporaryFiles() {
    for (const std::string& file : files_) std::remove(file.c_str());
  }
  void Add(const std::string& file) { files_.push_back(file); }

 private:
  std::vector<std::string> files_;
};

TemporaryFiles temporaryFiles;

}  // namespace

std::string WriteTemporaryFile(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "velthorn_cli_" + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  temporaryFiles.Add(path);
  return path;
}

namespace {

// `output`: the descriptor for standard output, or -1 for a temporary file read into `Out`.
CliResult Run(const std::vector<std::string>& arguments, const std::string& input, int output,
              std::chrono::seconds limit) {
  const std::string in = WriteTemporaryFile("stdin", input);
  const std::string out = WriteTemporaryFile("stdout", "");
  const std::string err = WriteTemporaryFile("stderr", "");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_TRUNC, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_TRUNC, 0);

  std::vector<char*> argv;
  std::string program = VELTHORN_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = ArgumentsOfTestRun(arguments);
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  CliResult result;
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= end) {
        result.TimedOut = true;
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (output < 0) result.Out = ReadAll(out);
  result.Err = ReadAll(err);
  return result;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& arguments, const std::string& input, std::chrono::seconds limit) {
  return Run(arguments, input, -1, limit);
}

CliResult RunCliWritingTo(const std::vector<std::string>& arguments, int output, std::chrono::seconds limit) {
  return Run(arguments, {}, output, limit);
}
