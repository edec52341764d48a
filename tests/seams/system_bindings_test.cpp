// The bindings table: order, binding on first use, and the fatal case.
#include "seams/system_bindings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "winapi/com/com_apartment.h"
#include "winapi/loader/loader.h"
#include "winapi/winhttp/curl_library.h"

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

TEST(WinHttpBindings, EntryWithoutLibraryIsFoundInTheStandardLibraries) {
  const FARPROC kernel32Export = GetProcAddress(LoadLibraryA("Kernel32.dll"), "MultiByteToWideChar");
  ASSERT_NE(kernel32Export, nullptr);
  EXPECT_EQ(BoundFunction(kMultiByteToWideChar), kernel32Export);
}

TEST(WinHttpBindings, CodePageEntriesConvertWithTheirArgumentLists) {
  WCHAR units[3] = {};
  EXPECT_EQ(bound::MultiByteToWideChar(936, 0, "\xD6\xD0", -1, nullptr, 0), 2);  // 中 and the zero unit
  EXPECT_EQ(bound::MultiByteToWideChar(936, 0, "\xD6\xD0", -1, units, 2), 2);
  EXPECT_EQ(units[0], 0x4E2D);
  char bytes[3] = {};
  EXPECT_EQ(bound::WideCharToMultiByteMeasure(936, WC_COMPOSITECHECK, units, 1, nullptr, 0, nullptr, nullptr), 2);
  EXPECT_EQ(bound::WideCharToMultiByteConvert(936, WC_COMPOSITECHECK, units, 1, bytes, 2, nullptr, nullptr), 2);
  EXPECT_STREQ(bytes, "\xD6\xD0");
}

// Runs in a fresh process, where nothing is bound yet.
TEST(WinHttpBindingsDeathTest, EntriesEighteenAndNineteenAreBoundSeparately) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const WCHAR unit[] = u"a";
        char byte = 0;
        bound::WideCharToMultiByteMeasure(936, 0, unit, 1, nullptr, 0, nullptr, nullptr);
        const bool measureBound = standin::ExportLookupCount("WideCharToMultiByte") == 1;
        bound::WideCharToMultiByteConvert(936, 0, unit, 1, &byte, 1, nullptr, nullptr);
        const bool convertBound = standin::ExportLookupCount("WideCharToMultiByte") == 2;
        bound::WideCharToMultiByteMeasure(936, 0, unit, 1, nullptr, 0, nullptr, nullptr);
        bound::WideCharToMultiByteConvert(936, 0, unit, 1, &byte, 1, nullptr, nullptr);
        const bool keptBoth = standin::ExportLookupCount("WideCharToMultiByte") == 2;
        std::exit(measureBound && convertBound && keptBoth && byte == 'a' ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(WinHttpBindingsDeathTest, MissingLibraryEndsTheProgramNamingFunctionAndLibrary) {
  EXPECT_EXIT(BindEntry({"nosuch.dll", "WinHttpOpen"}), ::testing::ExitedWithCode(EXIT_FAILURE),
              "nosuch.dll.*WinHttpOpen");
}

// The WinHTTP stand-in opens libcurl when its first function is bound, never before: the COM
// and code page entries never need it. A libcurl that cannot be had is no library the loader
// can hand out, and its functions, asked for, end the program as a missing winhttp.dll does,
// saying which library is missing.
TEST(WinHttpBindingsDeathTest, AMissingNetworkLibraryEndsTheFirstRequestAsAMissingDllDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bound::CoInitialize(nullptr);
        bound::CoUninitialize();
        bound::MultiByteToWideChar(936, 0, "a", 1, nullptr, 0);
        if (standin::winhttp::CurlLoaded()) std::exit(2);
        bound::WinHttpCheckPlatform();
        std::exit(standin::winhttp::CurlLoaded() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  const standin::winhttp::CurlLibrary missing("libvelthorn-no-such-curl.so");
  EXPECT_FALSE(missing.Opened());
  EXPECT_FALSE(missing.Ready());
  EXPECT_THAT(missing.Problem(), ::testing::HasSubstr("libvelthorn-no-such-curl.so"));
  EXPECT_EXIT(missing.Functions(), ::testing::ExitedWithCode(EXIT_FAILURE),
              "libvelthorn-no-such-curl.so.*\n.*libvelthorn-no-such-curl.so");
}

TEST(WinHttpBindingsDeathTest, MissingExportEndsTheProgramNamingTheFunction) {
  EXPECT_EXIT(BindEntry({"", "NoSuchFunction"}), ::testing::ExitedWithCode(EXIT_FAILURE), "NoSuchFunction");
  EXPECT_EXIT(BindEntry({"user32.dll", "CoInitialize"}), ::testing::ExitedWithCode(EXIT_FAILURE),
              "user32.dll.*CoInitialize");
}

}  // namespace
}  // namespace velthorn
