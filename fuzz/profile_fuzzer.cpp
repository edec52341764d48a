// Fuzz target: the INI reader. Input: section name, key name (each ended by a zero byte),
// then the file's bytes, zero bytes included.
#include "fuzz/fuzz_input.h"
#include "winapi/profile/private_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velthorn::fuzz::FuzzInput input(data, size);
  const std::string section = input.TakeText();
  const std::string key = input.TakeText();
  const std::string file = input.TakeRest();
  const std::string value = profile::FindProfileValue(file, section, key);
  FUZZ_CHECK(value.size() <= profile::kMaxValueBytes);
  FUZZ_CHECK(value.find('\0') == std::string::npos);
  if (section.empty() || key.empty()) FUZZ_CHECK(value.empty());
  return 0;
}
