// The runtime operations on POSIX: the program's directory, Windows-style file names on
// this file system, INI values through them, and the clock.
#include "runtime/runtime_operations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_path.h"
#include "text/utf8.h"

namespace velthorn {
namespace {

TEST(RuntimeProgramDirectory, IsTheDirectoryOfTheRunningProgram) {
  const Text directory = RuntimeProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(NativePathFromText(directory) / "runtime_operations_test"));
}

TEST(NativePathFromText, ConvertsTheNameBeforeTheSeparators) {
  EXPECT_EQ(NativePathFromText("/opt/velthorn\\\xC5\xE4\xD6\xC3.ini"), std::filesystem::path("/opt/velthorn/配置.ini"));
  // 乗 is 0x81 0x5C in code page 936: its trail byte is no separator.
  EXPECT_EQ(NativePathFromText("/tmp/\x81\x5C.ini"), std::filesystem::path("/tmp/乗.ini"));
}

TEST(RuntimeReadIniValue, ReadsTheConfigurationBesideTheProgramByItsWindowsName) {
  const std::filesystem::path directory = velthorn::testing::ScratchPath(u8"runtime_ini_目录");
  std::filesystem::create_directories(directory);
  {
    std::ofstream file(directory / "配置.ini", std::ios::binary);
    file << "[\xCC\xFB\xD7\xD3\x31]\r\n\xCD\xF8\xD6\xB7\x31=http://127.0.0.1:8080/forum/thread-101-1.html\r\n";
  }
  const Text fileName = TextFromUtf8(directory.string()) + "\\\xC5\xE4\xD6\xC3.ini";
  EXPECT_EQ(RuntimeReadIniValue(fileName, "\xCC\xFB\xD7\xD3\x31", "\xCD\xF8\xD6\xB7\x31"),
            "http://127.0.0.1:8080/forum/thread-101-1.html");
  EXPECT_EQ(RuntimeReadIniValue("  " + fileName, "\xCC\xFB\xD7\xD3\x31", "\xCD\xF8\xD6\xB7\x31"),
            "http://127.0.0.1:8080/forum/thread-101-1.html");
  EXPECT_EQ(RuntimeReadIniValue(fileName, "\xCC\xFB\xD7\xD3\x32", "\xCD\xF8\xD6\xB7\x32"), "");
  EXPECT_EQ(RuntimeReadIniValue("", "a", "b"), "");
  std::filesystem::remove_all(directory);
  EXPECT_EQ(RuntimeReadIniValue(fileName, "\xCC\xFB\xD7\xD3\x31", "\xCD\xF8\xD6\xB7\x31"), "");
}

// Every field of the local time: the clock read between two readings of the system's, so it
// is the one or the other (a second may turn between them).
TEST(RuntimeCurrentDateTime, IsTheLocalTimeInWholeSeconds) {
  const auto local = [](std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    return std::vector<int>{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                            parts.tm_sec};
  };
  const std::time_t before = std::time(nullptr);
  const DateTime moment = RuntimeCurrentDateTime();
  const std::time_t after = std::time(nullptr);
  const std::vector<int> read = {moment.Year, moment.Month, moment.Day, moment.Hour, moment.Minute, moment.Second};
  EXPECT_TRUE(read == local(before) || read == local(after)) << ::testing::PrintToString(read);
  // A zone far from UTC shows it is the local time, not UTC's (a POSIX zone: UTC+8 without
  // needing the zone database).
  const char* const zone = std::getenv("TZ");
  const std::optional<std::string> savedZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
  const std::time_t easternBefore = std::time(nullptr);
  const DateTime eastern = RuntimeCurrentDateTime();
  const std::time_t easternAfter = std::time(nullptr);
  const std::vector<int> readThere = {eastern.Year, eastern.Month, eastern.Day, eastern.Hour, eastern.Minute,
                                      eastern.Second};
  EXPECT_TRUE(readThere == local(easternBefore) || readThere == local(easternAfter))
      << ::testing::PrintToString(readThere);
  std::tm utc{};
  gmtime_r(&easternBefore, &utc);
  EXPECT_EQ((readThere[3] - utc.tm_hour + 24) % 24, 8) << "the zone is UTC+8";
  if (savedZone) {
    ::setenv("TZ", savedZone->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace velthorn
