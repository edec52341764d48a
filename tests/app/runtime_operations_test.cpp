// The runtime operations on POSIX: the program's directory, Windows-style file names on
// this file system, INI values through them, and the clock.
#include "app/runtime/runtime_operations.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "text/utf8.h"

namespace velthorn {
namespace {

TEST(RuntimeProgramDirectory, IsTheDirectoryOfTheRunningProgram) {
  const Text directory = RuntimeProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '/');
  // Looks for this test's own executable, so the check depends on the binary keeping that name.
  EXPECT_TRUE(std::filesystem::exists(NativePathFromText(directory) / "runtime_operations_test"));
}

// The bytes have to be decoded before backslashes become slashes. The other way round, the 0x5C
// inside the second name would become a slash and tear its character apart.
TEST(NativePathFromText, ConvertsTheNameBeforeTheSeparators) {
  EXPECT_EQ(NativePathFromText("/opt/velthorn\\\xC5\xE4\xD6\xC3.ini"), std::filesystem::path("/opt/velthorn/配置.ini"));
  // 乗 is 0x81 0x5C in code page 936: its trail byte is no separator.
  EXPECT_EQ(NativePathFromText("/tmp/\x81\x5C.ini"), std::filesystem::path("/tmp/乗.ini"));
}

TEST(RuntimeReadIniValue, ReadsTheConfigurationBesideTheProgramByItsWindowsName) {
  const std::filesystem::path directory = std::filesystem::path(testing::TempDir()) / "runtime_ini_目录";
  std::filesystem::create_directories(directory);
  {
    std::ofstream file(directory / "配置.ini", std::ios::binary);
    // Lines end in \r\n while the value expected below has no \r, so the reader has to drop it.
    file << "[\xCC\xFB\xD7\xD3\x31]\r\n\xCD\xF8\xD6\xB7\x31=http://127.0.0.1:8080/forum/thread-101-1.html\r\n";
  }
  // The directory is turned from UTF-8 into the encoding of Text, then joined to the file name
  // with a backslash as a Windows path would be.
  const Text fileName = TextFromUtf8(directory.string()) + "\\\xC5\xE4\xD6\xC3.ini";
  EXPECT_EQ(RuntimeReadIniValue(fileName, "\xCC\xFB\xD7\xD3\x31", "\xCD\xF8\xD6\xB7\x31"),
            "http://127.0.0.1:8080/forum/thread-101-1.html");
  // Blanks before the file name do not change which file is read.
  EXPECT_EQ(RuntimeReadIniValue("  " + fileName, "\xCC\xFB\xD7\xD3\x31", "\xCD\xF8\xD6\xB7\x31"),
            "http://127.0.0.1:8080/forum/thread-101-1.html");
  EXPECT_EQ(RuntimeReadIniValue(fileName, "\xCC\xFB\xD7\xD3\x32", "\xCD\xF8\xD6\xB7\x32"), "");
  EXPECT_EQ(RuntimeReadIniValue("", "a", "b"), "");
  std::filesystem::remove_all(directory);
  // With the file gone the same lookup gives an empty value, so nothing is kept from the earlier
  // reads.
  EXPECT_EQ(RuntimeReadIniValue(fileName, "\xCC\xFB\xD7\xD3\x31", "\xCD\xF8\xD6\xB7\x31"), "");
}

TEST(RuntimeCurrentDateTime, IsTheLocalTimeInWholeSeconds) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const DateTime moment = RuntimeCurrentDateTime();
  // Only the year is compared with the clock, tm_year counting from 1900. The smaller fields can
  // move on between the two readings and are checked for range, where second 60 leaves room for a
  // leap second.
  EXPECT_EQ(moment.Year, local.tm_year + 1900);
  EXPECT_GE(moment.Month, 1);
  EXPECT_LE(moment.Month, 12);
  EXPECT_GE(moment.Day, 1);
  EXPECT_LE(moment.Hour, 23);
  EXPECT_LE(moment.Minute, 59);
  EXPECT_LE(moment.Second, 60);
}

}  // namespace
}  // namespace velthorn
