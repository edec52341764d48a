// The user's configuration file: where the base-directory variables place it, and when the
// program's own 配置.ini gives way to it (the window's start-up and velthorn-cli watch).
#include "runtime/user_configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/runtime_operations.h"
#include "support/scratch_path.h"
#include "text/utf8.h"

namespace velthorn {
namespace {

namespace fs = std::filesystem;

const fs::path kName = fs::path(u8"配置.ini");

struct BaseDirectoryCase {
  const char* Name;
  const char* XdgConfigHome;  // null: unset
  const char* Home;
  const char* Expected;  // empty: no user configuration file
};

TEST(UserConfigurationFile, FollowsTheBaseDirectoryVariables) {
  const BaseDirectoryCase cases[] = {
      {"XDG_CONFIG_HOME wins", "/xdg", "/home/u", "/xdg/velthorn/配置.ini"},
      {"unset: ~/.config", nullptr, "/home/u", "/home/u/.config/velthorn/配置.ini"},
      {"empty: ~/.config", "", "/home/u", "/home/u/.config/velthorn/配置.ini"},
      {"relative is ignored", "config", "/home/u", "/home/u/.config/velthorn/配置.ini"},
      {"Chinese directory names", "/home/用户/设置", "/home/u", "/home/用户/设置/velthorn/配置.ini"},
      {"no home at all", nullptr, nullptr, ""},
      {"relative home", "", "home/u", ""},
  };
  for (const BaseDirectoryCase& c : cases) {
    const fs::path expected = c.Expected[0] == '\0' ? fs::path() : fs::path(reinterpret_cast<const char8_t*>(c.Expected));
    EXPECT_EQ(UserConfigurationFile(c.XdgConfigHome, c.Home), expected) << c.Name;
  }
}

// A program directory and a user configuration directory of this test's own, the latter
// named by XDG_CONFIG_HOME for the length of the test.
class ConfigurationFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = velthorn::testing::ScratchPath(u8"user_configuration_" + std::u8string(test.begin(), test.end()));
    fs::remove_all(root_);
    fs::create_directories(programDirectory_ = root_ / "bin");
    fs::create_directories(root_ / "xdg" / "velthorn");
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    if (previous != nullptr) previousXdg_ = previous;
    hadXdg_ = previous != nullptr;
    ::setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
  }
  void TearDown() override {
    hadXdg_ ? ::setenv("XDG_CONFIG_HOME", previousXdg_.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(root_);
  }
  static void Write(const fs::path& file, const std::string& url) {
    std::ofstream out(file, std::ios::binary);
    out << "[\xCC\xFB\xD7\xD3\x31]\r\n\xCD\xF8\xD6\xB7\x31=" << url << "\r\n";  // [帖子1] 网址1=
  }
  fs::path UserFile() const { return root_ / "xdg" / "velthorn" / kName; }

  fs::path root_, programDirectory_;
  std::string previousXdg_;
  bool hadXdg_ = false;
};

TEST_F(ConfigurationFallback, TheFileBesideTheProgramWinsWhileItExists) {
  Write(programDirectory_ / kName, "http://beside/");
  Write(UserFile(), "http://user/");
  EXPECT_EQ(ConfigurationFileToRead(programDirectory_ / kName, programDirectory_), programDirectory_ / kName);
  // The same name written another way is still the program's own.
  EXPECT_EQ(ConfigurationFileToRead(programDirectory_ / "." / kName, programDirectory_), programDirectory_ / "." / kName);
}

TEST_F(ConfigurationFallback, WithoutOneBesideTheProgramTheUsersFileIsRead) {
  EXPECT_EQ(ConfigurationFileToRead(programDirectory_ / kName, programDirectory_), UserFile());
  // Also when neither exists: the user's file is the one the messages would be about.
  Write(UserFile(), "http://user/");
  EXPECT_EQ(ConfigurationFileToRead(programDirectory_ / "." / kName, programDirectory_), UserFile());
}

TEST_F(ConfigurationFallback, OtherFilesAreReadAsNamed) {
  Write(UserFile(), "http://user/");
  const fs::path elsewhere = root_ / "elsewhere" / kName;
  EXPECT_EQ(ConfigurationFileToRead(elsewhere, programDirectory_), elsewhere);
  EXPECT_EQ(ConfigurationFileToRead(programDirectory_ / "other.ini", programDirectory_), programDirectory_ / "other.ini");
  EXPECT_EQ(ConfigurationFileToRead(programDirectory_ / kName, fs::path()), programDirectory_ / kName);
}

TEST_F(ConfigurationFallback, WithoutAnyBaseDirectoryTheProgramsOwnNameStays) {
  ::unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  ::unsetenv("HOME");
  const fs::path chosen = ConfigurationFileToRead(programDirectory_ / kName, programDirectory_);
  if (home != nullptr) ::setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(chosen, programDirectory_ / kName);
}

// The runtime's INI reading turns to the user's file for the name the start-up step builds
// (the program's directory, "\配置.ini"): this test program has no 配置.ini beside it.
TEST_F(ConfigurationFallback, TheRuntimeReadsTheUsersFileForTheProgramsOwnName) {
  Write(UserFile(), "http://127.0.0.1:8080/forum/thread-202-1.html");
  const Text section = "\xCC\xFB\xD7\xD3\x31", key = "\xCD\xF8\xD6\xB7\x31";
  ASSERT_FALSE(fs::exists(NativePathFromText(RuntimeProgramDirectory()) / kName));
  EXPECT_EQ(RuntimeReadIniValue(RuntimeProgramDirectory() + "\\\xC5\xE4\xD6\xC3.ini", section, key),
            "http://127.0.0.1:8080/forum/thread-202-1.html");
  // A file named outright is never replaced by the user's.
  EXPECT_EQ(RuntimeReadIniValue(TextFromUtf8((root_ / "missing.ini").string()), section, key), "");
}

}  // namespace
}  // namespace velthorn
