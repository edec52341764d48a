// The bindings table: order, binding on first use, and the fatal case.
#include "http/winhttp_bindings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "winapi/com/com_apartment.h"
#include "winapi/loader/loader.h"

namespace velthorn {
namespace {

TEST(WinHttpBindings, TableNamesTwentyEntriesInOrder) {
  ASSERT_EQ(WinHttpBindings.size(), 20u);
  EXPECT_STREQ(WinHttpBindings[kWinHttpCheckPlatform].FunctionName, "WinHttpCheckPlatform");
  EXPECT_STREQ(WinHttpBindings[kWinHttpQueryHeaders].FunctionName, "WinHttpQueryHeaders");
  EXPECT_STREQ(WinHttpBindings[kCoInitialize].LibraryFile, "ole32.dll");
  EXPECT_STREQ(WinHttpBindings[kMultiByteToWideChar].LibraryFile, "");
  EXPECT_STREQ(WinHttpBindings[kWideCharToMultiByteMeasure].FunctionName, "WideCharToMultiByte");
  EXPECT_STREQ(WinHttpBindings[kWideCharToMultiByteConvert].FunctionName, "WideCharToMultiByte");
  for (int entry = 0; entry < kWinHttpCheckPlatform + 15; ++entry) {
    EXPECT_STREQ(WinHttpBindings[entry].LibraryFile, "Winhttp.dll") << entry;
  }
}

TEST(WinHttpBindings, EntryIsBoundOnceAndReused) {
  const std::size_t before = standin::ExportLookupCount("CoUninitialize");
  bound::CoInitialize(nullptr);
  bound::CoUninitialize();
  const std::size_t afterFirst = standin::ExportLookupCount("CoUninitialize");
  bound::CoInitialize(nullptr);
  bound::CoUninitialize();
  EXPECT_LE(afterFirst - before, 1u);
  EXPECT_EQ(standin::ExportLookupCount("CoUninitialize"), afterFirst);
}

TEST(WinHttpBindings, CoInitializeCallsBalancePerThread) {
  const int depth = standin::ComInitializationDepth();
  EXPECT_GE(bound::CoInitialize(nullptr), 0);
  EXPECT_EQ(bound::CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(standin::ComInitializationDepth(), depth + 2);
  bound::CoUninitialize();
  bound::CoUninitialize();
  EXPECT_EQ(standin::ComInitializationDepth(), depth);
}

TEST(WinHttpBindings, LibraryNamesMatchWhateverTheirLetterCase) {
  EXPECT_NE(LoadLibraryA("OLE32.DLL"), nullptr);
  EXPECT_EQ(LoadLibraryA(WinHttpBindings[kCoInitialize].LibraryFile), LoadLibraryA("Ole32.dll"));
  EXPECT_EQ(LoadLibraryA("nosuch.dll"), nullptr);
}

TEST(WinHttpBindingsDeathTest, MissingLibraryEndsTheProgramNamingFunctionAndLibrary) {
  EXPECT_EXIT(BindEntry({"nosuch.dll", "WinHttpOpen"}), ::testing::ExitedWithCode(EXIT_FAILURE),
              "nosuch.dll.*WinHttpOpen");
}

TEST(WinHttpBindingsDeathTest, MissingExportEndsTheProgramNamingTheFunction) {
  EXPECT_EXIT(BindEntry({"", "NoSuchFunction"}), ::testing::ExitedWithCode(EXIT_FAILURE), "NoSuchFunction");
  EXPECT_EXIT(BindEntry({"user32.dll", "CoInitialize"}), ::testing::ExitedWithCode(EXIT_FAILURE),
              "user32.dll.*CoInitialize");
}

}  // namespace
}  // namespace velthorn
