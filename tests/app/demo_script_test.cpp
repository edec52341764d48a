// ./run demo's script on a machine without a display: it serves the demo forum, keeps its
// programs and 配置.ini in a folder of its own (a user's 配置.ini beside the built program
// stays as it was), prints both threads' posts and renders the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

}  // namespace
