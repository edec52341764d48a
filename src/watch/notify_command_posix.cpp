// The notification command on POSIX: posix_spawn of /bin/sh in a process group of its own,
// with a pipe on its standard input that is written without blocking. The command gets the
// default signal handling whatever watch has set for itself. Its end is waited for in short
// steps, each cut short by an interruption; at the time limit the whole group is asked to
// end (SIGTERM) and, a moment later, made to (SIGKILL). Whatever the command leaves running
// in its group when it ends is ended with it, as a job object ends it on Windows.
#include "watch/notify_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "runtime/owned_descriptor.h"
#include "watch/interruption.h"

extern char** environ;

namespace velthorn::watch {

namespace {

constexpr const char* kCountVariable = "VELTHORN_NEW_COUNT=";
constexpr std::chrono::milliseconds kStep(20);
// Between the request to end and the order.
constexpr std::chrono::milliseconds kGraceToEnd(1000);

using Clock = std::chrono::steady_clock;

// Our environment with the count in it, in place of any count already there.
std::vector<std::string> EnvironmentWith(std::size_t newCount) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, kCountVariable, std::strlen(kCountVariable)) != 0) entries.emplace_back(*entry);
  }
  entries.push_back(kCountVariable + std::to_string(newCount));
  return entries;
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


// A writer that has gone away is no failure of ours: the pipe's SIGPIPE is ignored meanwhile.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~SigpipeIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

bool TimeIsUp(Clock::time_point end) { return Interrupted() || Clock::now() >= end; }

// Writes what the command reads of the input before the end; a command that does not read
// it all is no failure of ours.
void WriteInput(int fd, const std::string& bytes, Clock::time_point end) {
  const SigpipeIgnored ignored;
  std::size_t written = 0;
  while (written < bytes.size() && !TimeIsUp(end)) {
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, static_cast<int>(kStep.count())) <= 0) continue;
    if ((ready.revents & (POLLERR | POLLHUP)) != 0) return;
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) return;
    written += static_cast<std::size_t>(count);
  }
}

// True once the child has ended, false when `end` came first. The child is not reaped: while
// it stays a zombie, its process group's id cannot be taken by another group.
bool WaitForEnd(pid_t child, Clock::time_point end, bool heedInterruptions) {
  while (true) {
    siginfo_t ended{};
    const int waited = ::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT);
    if ((waited == 0 && ended.si_pid == child) || (waited < 0 && errno == ECHILD)) return true;
    if (waited < 0 && errno == EINTR) continue;
    if (Clock::now() >= end || (heedInterruptions && Interrupted())) return false;
    if (heedInterruptions) {
      WaitUnlessInterrupted(kStep);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

// Ends the group of `leader` and everything still in it, then reaps the leader.
int EndGroup(pid_t leader, bool askFirst) {
  if (askFirst) {
    ::kill(-leader, SIGTERM);
    WaitForEnd(leader, Clock::now() + kGraceToEnd, false);
  }
  ::kill(-leader, SIGKILL);
  int status = 0;
  while (::waitpid(leader, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::string RunNotifyCommand(const std::string& command, const std::string& input, std::size_t newCount,
                             std::chrono::seconds timeLimit) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
  OwnedDescriptor readEnd(pipeEnds[0]);
  OwnedDescriptor writeEnd(pipeEnds[1]);
  ::fcntl(writeEnd.Get(), F_SETFL, ::fcntl(writeEnd.Get(), F_GETFL) | O_NONBLOCK);

  SpawnSettings settings;
  posix_spawn_file_actions_adddup2(settings.Actions(), readEnd.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(settings.Actions(), STDERR_FILENO, STDOUT_FILENO);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&defaults, signal);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(settings.Attributes(), &defaults);
  posix_spawnattr_setsigmask(settings.Attributes(), &noneBlocked);
  posix_spawnattr_setpgroup(settings.Attributes(), 0);
  posix_spawnattr_setflags(settings.Attributes(),
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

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
  readEnd.Close();
  if (spawned != 0) return std::string("cannot start /bin/sh: ") + std::strerror(spawned);

  const Clock::time_point end = Clock::now() + timeLimit;
  WriteInput(writeEnd.Get(), input, end);
  writeEnd.Close();

  if (!WaitForEnd(child, end, true)) {
    const bool interrupted = Interrupted();
    EndGroup(child, true);
    if (interrupted) return "was ended by the interruption";
    return RanTooLong(timeLimit);
  }
  const int status = EndGroup(child, false);
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status) == 0 ? "" : "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "ended abnormally";
}

}  // namespace velthorn::watch
