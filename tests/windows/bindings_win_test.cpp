// The bindings table over the real system libraries: every entry binds to the system's own
// export, COM initialisation pairs per thread, and a failed binding shows its box and ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "seams/system_bindings.h"
#include "message_box_reader.h"

namespace velthorn {
namespace {

FARPROC SystemExport(const char* library, const char* function) {
  return reinterpret_cast<FARPROC>(GetProcAddress(LoadLibraryA(library), function));
}

TEST(WinHttpBindingsOnWindows, EveryEntryBindsTheSystemExport) {
  for (int entry = 0; entry < kBindingCount; ++entry) {
    const BindingEntry& binding = WinHttpBindings[entry];
    const char* library = binding.LibraryFile[0] != '\0' ? binding.LibraryFile : "Kernel32.dll";
    EXPECT_EQ(BoundFunction(entry), SystemExport(library, binding.FunctionName)) << binding.FunctionName;
  }
}

TEST(WinHttpBindingsOnWindows, CoInitializePairsOnTheThread) {
  std::thread([] {
    EXPECT_EQ(bound::CoInitialize(nullptr), S_OK);
    EXPECT_EQ(bound::CoInitialize(nullptr), S_FALSE);
    bound::CoUninitialize();
    bound::CoUninitialize();
    // Both undone: the next initialisation is a first one again.
    EXPECT_EQ(bound::CoInitialize(nullptr), S_OK);
    bound::CoUninitialize();
  }).join();
}

TEST(WinHttpBindingsOnWindows, CodePage936ConvertsThroughTheTable) {
  const char text[] = "\xD6\xD0";  // 中
  ASSERT_EQ(bound::MultiByteToWideChar(936, 0, text, -1, nullptr, 0), 2);
  WCHAR wide[2] = {};
  bound::MultiByteToWideChar(936, 0, text, -1, wide, 2);
  EXPECT_EQ(wide[0], 0x4E2D);
  EXPECT_EQ(bound::WideCharToMultiByteMeasure(936, WC_COMPOSITECHECK, wide, 1, nullptr, 0, nullptr, nullptr), 2);
}

// The box is read and closed by a helper thread; what it said goes to stderr for the check.
void BindShowingTheBox(const BindingEntry& entry) {
  testing::MessageBoxReader reader(L"\u81f4\u547d\u9519\u8bef", [](const std::wstring& text) {  // 致命错误
    std::fprintf(stderr, "box said: %s\n", testing::Utf8(text).c_str());
    std::fflush(stderr);
  });
  BindEntry(entry);
}

TEST(WinHttpBindingsOnWindowsDeathTest, MissingLibraryShowsTheBoxAndEnds) {
  EXPECT_EXIT(BindShowingTheBox({"nosuch.dll", "WinHttpOpen"}), ::testing::ExitedWithCode(EXIT_FAILURE),
              "box said: .*WinHttpOpen.*nosuch\\.dll");
}

TEST(WinHttpBindingsOnWindowsDeathTest, MissingExportShowsTheBoxAndEnds) {
  EXPECT_EXIT(BindShowingTheBox({"", "NoSuchFunction"}), ::testing::ExitedWithCode(EXIT_FAILURE),
              "box said: .*NoSuchFunction");
}

}  // namespace
}  // namespace velthorn
