// ./run demo's script: on a machine without a display it serves the demo forum, keeps its
// programs and 配置.ini in a folder of its own (a user's 配置.ini beside the built program
// stays as it was), prints both threads' posts and renders the window; under a virtual
// display it prints the posts and opens the window; a termination request ends it quietly,
// its forum server and window with it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using ::testing::HasSubstr;

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(DemoScript, WithoutADisplayPrintsBothThreadsAndAPictureAndLeavesTheUsersConfigurationAlone) {
  const std::filesystem::path build = VELTHORN_BUILD_DIR;
  const std::filesystem::path demo = build / "demo";
  std::filesystem::remove(demo / "window.png");
  const std::filesystem::path usersConfiguration = build / "src/app/配置.ini";
  const std::optional<std::string> before = ReadFile(usersConfiguration);
  const std::string users = "[帖子1]\r\n网址1=http://127.0.0.1:9/the-users-own-1.html\r\n";
  WriteFile(usersConfiguration, users);

  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash '" +
                              std::string(VELTHORN_SOURCE_DIR) + "/tests/fixtures/demo.sh' '" + build.string() +
                              "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char chunk[4096];
  while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
  const int status = ::pclose(pipe);

  const std::optional<std::string> after = ReadFile(usersConfiguration);
  if (before) WriteFile(usersConfiguration, *before);
  else std::filesystem::remove(usersConfiguration);

  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_THAT(output, HasSubstr("no display"));
  EXPECT_THAT(output, HasSubstr("/forum/thread-202-3.html\n"));
  EXPECT_THAT(output, HasSubstr("/forum/thread-305-4.html\n"));
  EXPECT_THAT(output, HasSubstr("手阳明大肠经  孙梦瑶  进行中 53%"));
  EXPECT_THAT(output, HasSubstr("阳跷脉      郑浩然  炉火纯青 89%"));
  EXPECT_THAT(output, HasSubstr("xvfb-run"));
  EXPECT_THAT(output, ::testing::Not(HasSubstr("Traceback")));
  EXPECT_TRUE(std::filesystem::exists(demo / "window.png"));
  EXPECT_TRUE(std::filesystem::exists(demo / "配置.ini"));
  EXPECT_EQ(after, users);
}

// Runs a shell command line with its output on a pipe; the child leads a process group of
// its own.
struct Spawned {
  pid_t Pid = -1;
  FILE* Output = nullptr;
};

Spawned Spawn(const std::string& commandLine) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::string line = commandLine;
  char shell[] = "/bin/sh";
  char dashC[] = "-c";
  char* argv[] = {shell, dashC, line.data(), nullptr};
  Spawned spawned;
  if (posix_spawn(&spawned.Pid, "/bin/sh", &actions, &attributes, argv, environ) != 0) spawned.Pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeEnds[1]);
  spawned.Output = ::fdopen(pipeEnds[0], "r");
  return spawned;
}

// Reads lines into `output` until one holds `words` (true) or the output ends (false).
bool ReadUntil(FILE* output, const std::string& words, std::string& all) {
  char line[4096];
  while (std::fgets(line, sizeof line, output) != nullptr) {
    all += line;
    if (std::string(line).find(words) != std::string::npos) return true;
  }
  return false;
}

// The demo forum's port, from the line that names its address.
int ForumPort(const std::string& output) {
  const std::string marker = "runs at http://127.0.0.1:";
  const std::size_t at = output.find(marker);
  return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + marker.size());
}

bool SomethingListensOn(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return connected;
}

bool ADemoWindowRuns(const std::filesystem::path& program) {
  for (const auto& process : std::filesystem::directory_iterator("/proc")) {
    std::error_code error;
    if (std::filesystem::read_symlink(process.path() / "exe", error) == program) return true;
  }
  return false;
}

// Reads the rest of the output and waits for the end; the wait status.
int Finish(const Spawned& spawned, std::string& output) {
  char rest[4096];
  while (std::size_t got = std::fread(rest, 1, sizeof rest, spawned.Output)) output.append(rest, got);
  std::fclose(spawned.Output);
  int status = 0;
  ::waitpid(spawned.Pid, &status, 0);
  return status;
}

std::string DemoCommand(const std::string& before) {
  return before + " bash '" + std::string(VELTHORN_SOURCE_DIR) + "/tests/fixtures/demo.sh' '" +
         std::string(VELTHORN_BUILD_DIR) + "'";
}

TEST(DemoScript, UnderAVirtualDisplayPrintsTheThreadsAndOpensTheWindowUntilATerminationEndsAllQuietly) {
  // xvfb-run gives the demo a display of its own, on which the window opens.
  const Spawned demo = Spawn(DemoCommand("exec env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM xvfb-run -a"));
  ASSERT_GT(demo.Pid, 0);
  std::string output;
  const bool opened = ReadUntil(demo.Output, "opening the window", output);
  const int port = ForumPort(output);
  // A termination request to the demo and everything it started, as a terminal's closing sends it.
  ::kill(-demo.Pid, SIGTERM);
  Finish(demo, output);

  ASSERT_TRUE(opened) << output;
  EXPECT_THAT(output, HasSubstr("/forum/thread-202-3.html\n"));
  EXPECT_THAT(output, HasSubstr("阳跷脉      郑浩然  炉火纯青 89%"));
  EXPECT_THAT(output, ::testing::Not(HasSubstr("Traceback")));
  EXPECT_THAT(output, ::testing::Not(HasSubstr("Exception")));
  EXPECT_THAT(output, ::testing::Not(HasSubstr("QStandardPaths")));
  ASSERT_GT(port, 0) << output;
  EXPECT_FALSE(SomethingListensOn(port));
  EXPECT_FALSE(ADemoWindowRuns(std::filesystem::path(VELTHORN_BUILD_DIR) / "demo/velthorn"));
}

TEST(DemoScript, ATerminationRequestToTheDemoAloneEndsItsWindowAndForumServerQuietly) {
  // The window opens offscreen: the demo sees a display either way.
  const Spawned demo = Spawn(DemoCommand("DISPLAY=:velthorn-test QT_QPA_PLATFORM=offscreen exec"));
  ASSERT_GT(demo.Pid, 0);
  std::string output;
  const bool opened = ReadUntil(demo.Output, "opening the window", output);
  const int port = ForumPort(output);
  const bool served = port > 0 && SomethingListensOn(port);
  ::kill(demo.Pid, SIGTERM);  // the script alone, as kill PID sends it
  const int status = Finish(demo, output);

  ASSERT_TRUE(opened) << output;
  EXPECT_TRUE(served);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
  EXPECT_THAT(output, ::testing::Not(HasSubstr("Traceback")));
  EXPECT_THAT(output, ::testing::Not(HasSubstr("Exception")));
  EXPECT_FALSE(SomethingListensOn(port));
  EXPECT_FALSE(ADemoWindowRuns(std::filesystem::path(VELTHORN_BUILD_DIR) / "demo/velthorn"));
}

}  // namespace
