// The names of 配置.ini as the window and watch ask for them: the file's two spellings name
// one file, and each thread's section and keys carry its own number.
#include "runtime/configuration_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace velthorn {
namespace {

TEST(ConfigurationKeys, TheFileNameIsTheSameInCodePage936AndAsAPath) {
  const std::u8string path(kConfigurationFileNameUtf8);
  EXPECT_EQ(TextToUtf8(Text(kConfigurationFileName)), std::string(path.begin(), path.end()));
  EXPECT_EQ(TextToUtf8(Text(kConfigurationFileName)), "配置.ini");
  // Beside the program, as the window names a file: "\" between folder and name.
  EXPECT_EQ(TextToUtf8(ProgramConfigurationFileName(TextFromUtf8("C:\\程序"))), "C:\\程序\\配置.ini");
}

TEST(ConfigurationKeys, EachThreadHasItsNumberedSectionAndKeys) {
  struct Case {
    int Thread;
    const char* Section;
    const char* AddressKey;
    const char* LayoutKey;
  };
  for (const Case& c : {Case{1, "帖子1", "网址1", "布局1"}, Case{2, "帖子2", "网址2", "布局2"}}) {
    const ThreadConfigurationKeys keys = ConfiguredThreadKeys(c.Thread);
    EXPECT_EQ(TextToUtf8(keys.Section), c.Section) << c.Thread;
    EXPECT_EQ(TextToUtf8(keys.AddressKey), c.AddressKey) << c.Thread;
    EXPECT_EQ(TextToUtf8(keys.LayoutKey), c.LayoutKey) << c.Thread;
  }
}

}  // namespace
}  // namespace velthorn
