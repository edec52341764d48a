// TextToUtf16 / Utf16ToText through the bound conversion entries: terminator rules, odd
// lengths, zero units, characters that code page 936 lacks.
#include "text/charset.h"

#include <gtest/gtest.h>

#include "text/utf8.h"
#include "winapi/loader/loader.h"

namespace velthorn {
namespace {

ByteBuffer Bytes(std::initializer_list<unsigned char> bytes) { return ByteBuffer(bytes.begin(), bytes.end()); }

TEST(TextToUtf16, UnitsFollowedByZeroUnit) {
  struct Case {
    Text text;
    ByteBuffer withTerminator;
  };
  const Case cases[] = {
      {"", ByteBuffer()},  // no zero unit either
      {"ab", Bytes({0x61, 0, 0x62, 0, 0, 0})},
      {"\xD6\xD0", Bytes({0x2D, 0x4E, 0, 0})},     // 中
      {"\x80", Bytes({0xAC, 0x20, 0, 0})},         // euro sign
      {"A\xD6", Bytes({0x41, 0, 0xFD, 0xFF, 0, 0})},  // truncated: replacement character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToUtf16(c.text), c.withTerminator) << c.text;
    const ByteBuffer dropped = c.withTerminator.empty() ? ByteBuffer() : c.withTerminator.substr(0, c.withTerminator.size() - 2);
    EXPECT_EQ(TextToUtf16(c.text, true), dropped) << c.text;
  }
}

TEST(Utf16ToText, UnitsUpToTheFirstZeroUnit) {
  struct Case {
    ByteBuffer utf16le;
    Text text;
  };
  const Case cases[] = {
      {Bytes({0x61, 0, 0x62, 0}), "ab"},
      {Bytes({0x61, 0, 0, 0, 0x62, 0}), "a"},
      {Bytes({0x61, 0, 0x62}), "a"},  // the odd last byte is no unit
      {ByteBuffer(), ""},
      {Bytes({0x61}), ""},
      {Bytes({0, 0}), ""},
      {Bytes({0x2D, 0x4E, 0xAC, 0x20}), "\xD6\xD0\x80"},
      {Bytes({0x01, 0x0E}), "?"},                    // Thai ko kai: the default character
      {Bytes({0x3D, 0xD8, 0x00, 0xDE}), "?"},        // emoji
      {Bytes({0x65, 0, 0x01, 0x03}), "\xA8\xA6"},    // e + combining acute composes to é
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToText(c.utf16le), c.text) << c.text;
}

TEST(Charset, RoundTripOfGbkText) {
  const Text text = TextFromUtf8("帖子1 标题：中文€　ok");
  EXPECT_EQ(Utf16ToText(TextToUtf16(text)), text);
}

TEST(Charset, ConvertsThroughTheBoundKernel32Entries) {
  const std::size_t multiByteLookups = standin::ExportLookupCount("MultiByteToWideChar");
  TextToUtf16("a");
  Utf16ToText(TextToUtf16("b"));
  // Each entry is bound once; the two WideCharToMultiByte entries separately.
  EXPECT_LE(standin::ExportLookupCount("MultiByteToWideChar") - multiByteLookups, 1u);
  TextToUtf16("c");
  EXPECT_GE(standin::ExportLookupCount("MultiByteToWideChar"), 1u);
  EXPECT_GE(standin::ExportLookupCount("WideCharToMultiByte"), 2u);
}

}  // namespace
}  // namespace velthorn
