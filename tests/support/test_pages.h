// The pages of our own that tests read, in tests/regex/pages (made by the fixtures and by
// hand, with the rows some of them must give beside them), from a test run in a folder of
// tests/.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace velthorn::testing {

inline constexpr const char* kTestPagesFolder = "../regex/pages";

// The bytes of the page (or rows file) of that name; empty when there is none.
inline std::string ReadTestPage(const std::string& name) {
  std::ifstream file(std::string(kTestPagesFolder) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace velthorn::testing
