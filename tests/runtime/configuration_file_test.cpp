// 配置.ini through the runtime: read within its bound and in each encoding an editor saves it
// in, as the window reads its INI values; a file that cannot be read or decoded counts as
// missing for the window, and its reader hears why.
#include "runtime/configuration_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/platform_runtime.h"
#include "support/configuration_encodings.h"
#include "support/scratch_path.h"

namespace velthorn {
namespace {

// 帖子1 / 网址1 / 帖子2 / 网址2 in code page 936.
const Text kThread1 = "\xCC\xFB\xD7\xD3\x31";
const Text kAddress1 = "\xCD\xF8\xD6\xB7\x31";
const Text kThread2 = "\xCC\xFB\xD7\xD3\x32";
const Text kAddress2 = "\xCD\xF8\xD6\xB7\x32";

TEST(ConfigurationFile, AFileBeyondTheBoundReadsAsMissing) {
  const auto file = testing::ScratchPath(u8"configuration_file_bound.ini");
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
  EXPECT_FALSE(ReadConfigurationText(file, problem));
  EXPECT_EQ(problem, "it is larger than 1 MiB");
  std::filesystem::remove(file);
}

TEST(ConfigurationFile, ReadsAFileAndTreatsAMissingOneAsEmpty) {
  const auto file = testing::ScratchPath(u8"配置_configuration_file_test.ini");
  {
    std::ofstream out(file, std::ios::binary);
    out << "[" << kThread1 << "]\r\n" << kAddress1 << " = \"http://127.0.0.1/t-1.html\"\r\n";
  }
  EXPECT_EQ(ReadConfigurationValue(file, kThread1, kAddress1), "http://127.0.0.1/t-1.html");
  std::filesystem::remove(file);
  EXPECT_EQ(ReadConfigurationValue(file, kThread1, kAddress1), "");
  EXPECT_EQ(ReadConfigurationValue(std::filesystem::path(::testing::TempDir()), kThread1, kAddress1), "");
}

// The window asks the platform for its INI values by a code page 936 file name.
Text WindowReadsIniValue(const Text& fileName, const Text& section, const Text& key) {
#ifdef _WIN32
  return Win32ReadIniValue(fileName, section, key);
#else
  return RuntimeReadIniValue(fileName, section, key);
#endif
}

class ConfigurationEncodings : public ::testing::TestWithParam<testing::EncodedConfiguration> {
 protected:
  // 配置.ini in a folder of the case's own (cases run side by side), with the case's bytes; its
  // name in code page 936.
  Text WriteConfiguration() {
    const std::string caseName = GetParam().Name;
    const std::filesystem::path folder =
        testing::ScratchPath(u8"configuration_encoding_" + std::u8string(caseName.begin(), caseName.end()));
    std::filesystem::create_directories(folder);
    file_ = folder / std::filesystem::path(u8"配置.ini");
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << GetParam().Bytes;
    const std::u8string name = folder.u8string();
    return Text(name.begin(), name.end()) + "/\xC5\xE4\xD6\xC3.ini";
  }
  void TearDown() override { std::filesystem::remove_all(file_.parent_path()); }

  std::filesystem::path file_;
};

std::vector<testing::EncodedConfiguration> EveryEncoding() {
  return testing::ConfigurationInEachEncoding("http://h/thread-202-1.html", "http://h/thread-305-1.html");
}

TEST_P(ConfigurationEncodings, TheWindowReadsBothAddresses) {
  const Text name = WriteConfiguration();
  EXPECT_EQ(WindowReadsIniValue(name, kThread1, kAddress1), "http://h/thread-202-1.html");
  EXPECT_EQ(WindowReadsIniValue(name, kThread2, kAddress2), "http://h/thread-305-1.html");
  std::string problem;
  EXPECT_TRUE(ReadConfigurationText(file_, problem)) << problem;
}

INSTANTIATE_TEST_SUITE_P(Encodings, ConfigurationEncodings, ::testing::ValuesIn(EveryEncoding()),
                         [](const auto& info) { return std::string(info.param.Name); });

class UndecodableConfigurations : public ConfigurationEncodings {};

TEST_P(UndecodableConfigurations, AreNamedWithTheirProblemAndGiveTheWindowNothing) {
  const Text name = WriteConfiguration();
  EXPECT_EQ(WindowReadsIniValue(name, kThread1, kAddress1), "");
  std::string problem;
  EXPECT_FALSE(ReadConfigurationText(file_, problem));
  EXPECT_EQ(problem, GetParam().Problem);
}

INSTANTIATE_TEST_SUITE_P(Encodings, UndecodableConfigurations,
                         ::testing::ValuesIn(testing::ConfigurationsThatCannotBeDecoded("http://h/thread-202-1.html")),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace velthorn
