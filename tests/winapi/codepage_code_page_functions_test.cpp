// MultiByteToWideChar / WideCharToMultiByte stand-ins: counts, measuring, buffer limits,
// argument errors, invalid input and default characters, and their kernel32.dll exports.
#include "winapi/codepage/code_page_functions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "winapi/loader/loader.h"
#include "winapi/win_functions.h"

namespace standin {
namespace {

constexpr UINT k936 = 936;

// Converts all of `bytes` (length -1 when terminated) with a measuring call first.
std::u16string ToWide(UINT codePage, DWORD flags, const std::string& bytes, bool terminated) {
  const int length = terminated ? -1 : static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(codePage, flags, bytes.c_str(), length, nullptr, 0);
  std::u16string units(static_cast<std::size_t>(needed), u'#');
  const int written = MultiByteToWideChar(codePage, flags, bytes.c_str(), length, units.data(), needed);
  EXPECT_EQ(written, needed);
  return units;
}

std::string ToBytes(UINT codePage, DWORD flags, const std::u16string& units, bool terminated,
                    LPCSTR defaultChar = nullptr, LPBOOL usedDefault = nullptr) {
  const int length = terminated ? -1 : static_cast<int>(units.size());
  const int needed = WideCharToMultiByte(codePage, flags, units.c_str(), length, nullptr, 0, defaultChar, nullptr);
  std::string bytes(static_cast<std::size_t>(needed), '#');
  const int written = WideCharToMultiByte(codePage, flags, units.c_str(), length, bytes.data(), needed, defaultChar,
                                          usedDefault);
  EXPECT_EQ(written, needed);
  return bytes;
}

TEST(MultiByteToWideChar, MeasuringCountsTheTerminatorOnlyForMinusOneLengths) {
  EXPECT_EQ(MultiByteToWideChar(k936, 0, "ab", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(k936, 0, "ab", 2, nullptr, 0), 2);
  EXPECT_EQ(MultiByteToWideChar(k936, 0, "\xD6\xD0", -1, nullptr, 0), 2);  // 中
  EXPECT_EQ(ToWide(k936, 0, "a\xD6\xD0", true), std::u16string(u"a\u4E2D\0", 3));
  EXPECT_EQ(ToWide(k936, 0, "a\xD6\xD0", false), u"a\u4E2D");
}

TEST(MultiByteToWideChar, SystemCodePageIsCodePage936) {
  for (UINT codePage : {CP_ACP, CP_OEMCP, CP_THREAD_ACP}) {
    EXPECT_EQ(ToWide(codePage, 0, "\x80\xD6\xD0", false), u"\u20AC\u4E2D") << codePage;
  }
}

TEST(MultiByteToWideChar, TooSmallBufferFailsAndWritesNothing) {
  std::array<WCHAR, 4> units;
  units.fill(u'#');
  EXPECT_EQ(MultiByteToWideChar(k936, 0, "abc", -1, units.data(), 3), 0);
  EXPECT_EQ(std::u16string(units.data(), 4), u"####");
  EXPECT_EQ(MultiByteToWideChar(k936, 0, "abc", -1, units.data(), 4), 4);
  EXPECT_EQ(std::u16string(units.data(), 4), std::u16string(u"abc\0", 4));
}

TEST(MultiByteToWideChar, BadArgumentsFail) {
  WCHAR unit = 0;
  EXPECT_EQ(MultiByteToWideChar(k936, 0, nullptr, -1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(k936, 0, "a", 0, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(k936, 0, "a", -2, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(k936, 0, "a", -1, &unit, -1), 0);
  EXPECT_EQ(MultiByteToWideChar(k936, 0, "a", -1, nullptr, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", -1, nullptr, 0), 0);  // no such code page here
  EXPECT_EQ(MultiByteToWideChar(k936, 0x2, "a", -1, nullptr, 0), 0);  // MB_COMPOSITE
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", -1, nullptr, 0), 0);
}

TEST(MultiByteToWideChar, InvalidInputBecomesReplacementCharacterUnlessAskedToFail) {
  EXPECT_EQ(ToWide(k936, 0, "A\xD6", true), std::u16string(u"A\uFFFD\0", 3));
  EXPECT_EQ(ToWide(k936, 0, "A\xD6", false), u"A\uFFFD");
  EXPECT_EQ(MultiByteToWideChar(k936, MB_ERR_INVALID_CHARS, "A\xD6", -1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(k936, MB_ERR_INVALID_CHARS, "A\xD6\xD0", -1, nullptr, 0), 3);
  EXPECT_EQ(ToWide(CP_UTF8, 0, "a\xFF" "b", false), u"a\uFFFDb");
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", -1, nullptr, 0), 0);
}

TEST(MultiByteToWideChar, Utf8IncludingCharactersBeyondTheBasicPlane) {
  EXPECT_EQ(ToWide(CP_UTF8, 0, "\xE4\xB8\xAD\xE2\x82\xAC\xF0\x9F\x98\x80", false), u"\u4E2D\u20AC\U0001F600");
}

TEST(WideCharToMultiByte, MeasuringCountsTheTerminatorOnlyForMinusOneLengths) {
  EXPECT_EQ(WideCharToMultiByte(k936, 0, u"\u4E2D", -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(k936, 0, u"\u4E2D", 1, nullptr, 0, nullptr, nullptr), 2);
  EXPECT_EQ(ToBytes(k936, 0, u"a\u4E2D", true), std::string("a\xD6\xD0\0", 4));
}

TEST(WideCharToMultiByte, TooSmallBufferFailsAndWritesNothing) {
  std::array<char, 4> bytes;
  bytes.fill('#');
  EXPECT_EQ(WideCharToMultiByte(k936, 0, u"a\u4E2D", -1, bytes.data(), 3, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(bytes.data(), 4), "####");
  EXPECT_EQ(WideCharToMultiByte(k936, 0, u"a\u4E2D", -1, bytes.data(), 4, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(bytes.data(), 4), std::string("a\xD6\xD0\0", 4));
}

TEST(WideCharToMultiByte, BadArgumentsFail) {
  char byte = 0;
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(k936, 0, nullptr, -1, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(k936, 0, u"a", 0, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(k936, 0, u"a", -2, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(k936, 0, u"a", -1, &byte, -1, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(k936, 0, u"a", -1, nullptr, 2, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a", -1, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(k936, WC_ERR_INVALID_CHARS, u"a", -1, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(k936, WC_SEPCHARS, u"a", -1, nullptr, 0, nullptr, nullptr), 0);
  // UTF-8 has no default character to take or report.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", -1, nullptr, 0, "?", nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", -1, nullptr, 0, nullptr, &used), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_COMPOSITECHECK, u"a", -1, nullptr, 0, nullptr, nullptr), 0);
}

TEST(WideCharToMultiByte, UnrepresentableCharactersBecomeTheDefaultCharacter) {
  BOOL used = -1;
  EXPECT_EQ(ToBytes(k936, 0, u"a\u0E01b", false, nullptr, &used), "a?b");  // Thai ko kai
  EXPECT_EQ(used, TRUE);
  EXPECT_EQ(ToBytes(k936, 0, u"a\u4E2D", false, nullptr, &used), "a\xD6\xD0");
  EXPECT_EQ(used, FALSE);
  EXPECT_EQ(ToBytes(k936, 0, u"\U0001F600", false), "?");  // emoji: one character, one mark
  EXPECT_EQ(ToBytes(k936, 0, std::u16string(u"\xDC00"), false), "?");  // lone surrogate
  EXPECT_EQ(ToBytes(k936, 0, u"\u0E01", false, "*"), "*");
  EXPECT_EQ(ToBytes(k936, 0, u"\u0E01", false, "\xA1\xF9x"), "\xA1\xF9");  // its first character, ※
}

// The converter is kept per thread: one call's default character or failure mode must not
// reach the next call.
TEST(WideCharToMultiByte, SettingsOfOneCallDoNotCarryOver) {
  BOOL used = FALSE;
  EXPECT_EQ(ToBytes(k936, 0, u"\u0E01", false, "*", &used), "*");
  EXPECT_EQ(ToBytes(k936, 0, u"\u0E01", false), "?");
  EXPECT_EQ(MultiByteToWideChar(k936, MB_ERR_INVALID_CHARS, "A\xD6", 2, nullptr, 0), 0);
  EXPECT_EQ(ToWide(k936, 0, "A\xD6", false), u"A\uFFFD");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", 1, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(ToBytes(CP_UTF8, 0, std::u16string(u"\xD800"), false), "\xEF\xBF\xBD");
}

TEST(WideCharToMultiByte, CompositeCheckComposesBaseAndCombiningMarks) {
  const std::u16string decomposed = u"e\u0301";  // e + combining acute
  EXPECT_EQ(ToBytes(k936, WC_COMPOSITECHECK, decomposed, false), "\xA8\xA6");  // é
  EXPECT_EQ(ToBytes(k936, WC_COMPOSITECHECK, u"\u4E2D\u0301", false), "\xD6\xD0?");
  EXPECT_EQ(ToBytes(k936, WC_COMPOSITECHECK | WC_DISCARDNS, u"\u4E2D\u0301", false), "\xD6\xD0");
}

TEST(WideCharToMultiByte, Utf8ReplacesLoneSurrogatesUnlessAskedToFail) {
  EXPECT_EQ(ToBytes(CP_UTF8, 0, u"\u4E2D\U0001F600", false), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(ToBytes(CP_UTF8, 0, std::u16string(u"a\xD800"), false), "a\xEF\xBF\xBD");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", 2, nullptr, 0, nullptr, nullptr), 0);
}

TEST(CodePageRoundTrip, GbkTextEuroAndCharactersOutsideGbk) {
  const std::string gbk = "\xCC\xFB\xD7\xD3\x80\xA1\xA1" "a";  // 帖子€　a
  EXPECT_EQ(ToBytes(k936, 0, ToWide(k936, 0, gbk, false), false), gbk);
  EXPECT_EQ(ToBytes(k936, 0, ToWide(k936, 0, gbk, true), true), std::string(gbk.c_str(), gbk.size() + 1));
  const std::u16string outside = u"\u0E01\U0001F600\u4E2D";
  EXPECT_EQ(ToWide(k936, 0, ToBytes(k936, 0, outside, false), false), u"??\u4E2D");
}

TEST(Kernel32StandIn, ExportsBothConversions) {
  HMODULE kernel32 = LoadLibraryA("KERNEL32.DLL");
  ASSERT_NE(kernel32, nullptr);
  EXPECT_EQ(reinterpret_cast<PFN_MultiByteToWideChar>(GetProcAddress(kernel32, "MultiByteToWideChar")),
            &MultiByteToWideChar);
  EXPECT_EQ(reinterpret_cast<PFN_WideCharToMultiByte>(GetProcAddress(kernel32, "WideCharToMultiByte")),
            &WideCharToMultiByte);
}

}  // namespace
}  // namespace standin
