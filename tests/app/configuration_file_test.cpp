// 配置.ini through the runtime: read within its bound, a file that cannot be read counts as
// missing for the window's INI values, and watch hears why.
#include "app/runtime/configuration_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velthorn {
namespace {

// 帖子1 / 网址1 in code page 936.
const Text kThread1 = "\xCC\xFB\xD7\xD3\x31";
const Text kAddress1 = "\xCD\xF8\xD6\xB7\x31";

TEST(ConfigurationFile, AFileBeyondTheBoundReadsAsMissing) {
  const auto file = std::filesystem::path(testing::TempDir()) / "configuration_file_bound.ini";
  const std::string head = "[a]\r\nk=v\r\n;";
  const auto write = [&](std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << head << std::string(size - head.size(), 'x');
  };
  write(kMaxConfigurationBytes);
  EXPECT_EQ(ReadConfigurationValue(file, "a", "k"), "v");
  write(kMaxConfigurationBytes + 1);
  EXPECT_EQ(ReadConfigurationValue(file, "a", "k"), "");
  std::string problem;
  EXPECT_FALSE(ReadConfigurationFile(file, problem));
  EXPECT_EQ(problem, "it is larger than 1 MiB");
  std::filesystem::remove(file);
}

TEST(ConfigurationFile, ReadsAFileAndTreatsAMissingOneAsEmpty) {
  const auto file = std::filesystem::path(testing::TempDir()) / u8"配置_configuration_file_test.ini";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[" << kThread1 << "]\r\n" << kAddress1 << " = \"http://127.0.0.1/t-1.html\"\r\n";
  }
  EXPECT_EQ(ReadConfigurationValue(file, kThread1, kAddress1), "http://127.0.0.1/t-1.html");
  std::filesystem::remove(file);
  EXPECT_EQ(ReadConfigurationValue(file, kThread1, kAddress1), "");
  EXPECT_EQ(ReadConfigurationValue(std::filesystem::path(testing::TempDir()), kThread1, kAddress1), "");
}

}  // namespace
}  // namespace velthorn
