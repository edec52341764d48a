// ICU is opened by the first conversion that needs it, never before: code page 936 and UTF-8
// convert without it, composing combining marks and the stream class's other charsets open
// it, and a library that cannot be had ends the program saying which. Each case runs in a
// fresh process (a death test that starts the program anew), so nothing before it has
// opened the library; this program does not link ICU.
#include "winapi/codepage/icu_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/utf_conversion.h"
#include "winapi/codepage/code_page_936.h"
#include "winapi/codepage/composite_check.h"
#include "winapi/codepage/icu_conversion.h"
#include "winapi/com/stream_charset.h"

namespace standin {
namespace {

// Whether ICU's library is mapped into this process, by the kernel's own account.
bool IcuMapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libicuuc.so") != std::string::npos;
}

// Runs `convert` in a fresh process: exit 0 when ICU was neither opened nor mapped before it
// and is both after it exactly as `opens` says.
void ExpectConversionOpensIcu(const std::function<void()>& convert, bool opens, const char* what) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (IcuLoaded() || IcuMapped()) std::_Exit(2);
        convert();
        std::_Exit(IcuLoaded() == opens && IcuMapped() == opens ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "")
      << what;
}

TEST(IcuLibraryDeathTest, OnlyAConversionThatNeedsItOpensIt) {
  ExpectConversionOpensIcu(
      [] {
        const std::u16string units = DecodeCodePage936(std::string(5000, 'a') + "\xD6\xD0\xCE\xC4\x80");
        std::string utf8;
        engine::AppendUtf8(units + u"\U0001F600", utf8, engine::IllFormed::kReplace);
        std::u16string back;
        DecodeBytes(CodePageCharset::kUtf8, utf8 + "\xFF", OnInvalid::kSubstitute, back);
        EncodeCodePage936(back + u"\u0E01\U000E0041");
        HasCombiningMarks(u"abc");       // no unit that may be a mark
        com::ResolveCharset(u"gb2312");  // a name of the label table
      },
      false, "code page 936, UTF-8 and names of the label table");
  ExpectConversionOpensIcu([] { HasCombiningMarks(u"e\u0301"); }, true, "a combining mark");
  ExpectConversionOpensIcu([] { com::Decode("Big5", "\xA4\xA4"); }, true, "Big5");
}

TEST(IcuLibraryDeathTest, ConversionsThroughItGiveICUsResults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool right = com::Decode("Big5", "\xA4\xA4\xA4\xE5") == u"\u4E2D\u6587" &&
                           ComposeCombiningSequences(u"e\u0301a\u0308x\u0301", false) == u"\u00E9\u00E4x\u0301" &&
                           HasCombiningMarks(u"e\u0301") && !HasCombiningMarks(u"\u00E9");
        std::_Exit(right ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A missing ICU ends the program as a missing network library does, once its functions are
// needed: the message names the library and says why.
TEST(IcuLibraryDeathTest, AMissingLibraryIsAClearFatalError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const IcuLibrary missing("libvelthorn-no-such-icu.so");
        if (missing.Opened()) std::_Exit(2);
        missing.Functions();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE),
      "致命错误：无法载入 libvelthorn-no-such-icu.so，程序结束。\n.*libvelthorn-no-such-icu.so");
}

}  // namespace
}  // namespace standin
