// A path in the test's temporary folder that no other test process uses at the same time
// (cases and several checkouts' test runs go side by side in one folder).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace velthorn::testing {

inline std::filesystem::path ScratchPath(const std::u8string& name) {
#ifdef _WIN32
  const int process = _getpid();
#else
  const int process = static_cast<int>(::getpid());
#endif
  const std::string prefix = "velthorn_" + std::to_string(process) + "_";
  const std::u8string unique = std::u8string(prefix.begin(), prefix.end()) + name;
  return std::filesystem::path(::testing::TempDir()) / std::filesystem::path(unique);
}

}  // namespace velthorn::testing
