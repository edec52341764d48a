// Each thread's names are a stem in code page 936 followed by the thread's number.
#include "runtime/configuration_keys.h"

#include <string>

namespace velthorn {

namespace {

constexpr std::string_view kThreadSection = "\xCC\xFB\xD7\xD3";  // 帖子
constexpr std::string_view kAddressKey = "\xCD\xF8\xD6\xB7";     // 网址
constexpr std::string_view kLayoutKey = "\xB2\xBC\xBE\xD6";      // 布局

Text Numbered(std::string_view stem, int thread) { return Text(stem) + std::to_string(thread); }

}  // namespace

Text ProgramConfigurationFileName(const Text& programDirectory) {
  return programDirectory + "\\" + Text(kConfigurationFileName);
}

ThreadConfigurationKeys ConfiguredThreadKeys(int thread) {
  return {Numbered(kThreadSection, thread), Numbered(kAddressKey, thread), Numbered(kLayoutKey, thread)};
}

}  // namespace velthorn
