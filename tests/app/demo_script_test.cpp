// ./run demo's script on a machine without a display: it serves the demo forum, writes a
// matching 配置.ini beside the program, prints both threads' posts and renders the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using ::testing::HasSubstr;

TEST(DemoScript, WithoutADisplayPrintsBothThreadsAndAPicture) {
  const std::string build = VELTHORN_BUILD_DIR;
  const std::string picture = build + "/demo-window.png";
  std::filesystem::remove(picture);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash '" +
                              std::string(VELTHORN_SOURCE_DIR) + "/tests/fixtures/demo.sh' '" + build + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char chunk[4096];
  while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
  const int status = ::pclose(pipe);

  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_THAT(output, HasSubstr("no display"));
  EXPECT_THAT(output, HasSubstr("/forum/thread-202-3.html\n"));
  EXPECT_THAT(output, HasSubstr("/forum/thread-305-4.html\n"));
  EXPECT_THAT(output, HasSubstr("手阳明大肠经  孙梦瑶  进行中 53%"));
  EXPECT_THAT(output, HasSubstr("阳跷脉      郑浩然  炉火纯青 89%"));
  EXPECT_THAT(output, HasSubstr("xvfb-run"));
  EXPECT_TRUE(std::filesystem::exists(picture));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(build) / "src/app/配置.ini"));
}

}  // namespace
