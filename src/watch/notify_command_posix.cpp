// The notification command on POSIX: posix_spawn of /bin/sh with a pipe on its standard
// input. The command gets the default signal handling whatever watch has set for itself.
#include "watch/notify_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace velthorn::watch {

namespace {

constexpr const char* kCountVariable = "VELTHORN_NEW_COUNT=";

// Our environment with the count in it, in place of any count already there.
std::vector<std::string> EnvironmentWith(std::size_t newCount) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, kCountVariable, std::strlen(kCountVariable)) != 0) entries.emplace_back(*entry);
  }
  entries.push_back(kCountVariable + std::to_string(newCount));
  return entries;
}

// Writes everything unless the reader has gone away; a command that does not read its
// input is not a failure of ours.
void WriteAll(int fd, const std::string& bytes) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  sigaction(SIGPIPE, &previous, nullptr);
}

class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  posix_spawn_file_actions_t* Actions() { return &actions_; }
  posix_spawnattr_t* Attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

std::string RunNotifyCommand(const std::string& command, const std::string& input, std::size_t newCount) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);

  SpawnSettings settings;
  posix_spawn_file_actions_adddup2(settings.Actions(), pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(settings.Actions(), STDERR_FILENO, STDOUT_FILENO);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&defaults, signal);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(settings.Attributes(), &defaults);
  posix_spawnattr_setsigmask(settings.Attributes(), &noneBlocked);
  posix_spawnattr_setflags(settings.Attributes(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string shell = "/bin/sh";
  std::string option = "-c";
  std::string commandText = command;
  char* const arguments[] = {shell.data(), option.data(), commandText.data(), nullptr};
  std::vector<std::string> environment = EnvironmentWith(newCount);
  std::vector<char*> environmentPointers;
  for (std::string& entry : environment) environmentPointers.push_back(entry.data());
  environmentPointers.push_back(nullptr);

  pid_t child = 0;
  const int spawned = posix_spawn(&child, shell.c_str(), settings.Actions(), settings.Attributes(), arguments,
                                  environmentPointers.data());
  ::close(pipeEnds[0]);
  if (spawned != 0) {
    ::close(pipeEnds[1]);
    return std::string("cannot start /bin/sh: ") + std::strerror(spawned);
  }
  WriteAll(pipeEnds[1], input);
  ::close(pipeEnds[1]);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::string("cannot wait for it: ") + std::strerror(errno);
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status) == 0 ? "" : "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "ended abnormally";
}

}  // namespace velthorn::watch
