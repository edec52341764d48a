// The "Adodb.Stream" class: the binary-write, text-read sequence of the response side, and
// charset names resolved as Windows and browsers resolve them.
#include "winapi/com/stream_class.h"

#include <gtest/gtest.h>

#include "winapi/com/automation.h"
#include "seams/system_bindings.h"

namespace com {
namespace {

class StreamClass : public ::testing::Test {
 protected:
  // Through the bindings table, so the same test runs over the system's COM on Windows.
  void SetUp() override { velthorn::bound::CoInitialize(nullptr); }
  void TearDown() override { velthorn::bound::CoUninitialize(); }

  // Writes the bytes in binary mode and reads them back as text, as the response side does.
  static Variant Recode(const std::string& bytes, const std::u16string& charset, bool* charsetAccepted = nullptr) {
    ComObject stream = ComObject::Create("Adodb.Stream");
    EXPECT_FALSE(stream.IsEmpty());
    stream.PutProperty("Type", std::int32_t{1});
    stream.PutProperty("Mode", std::int32_t{3});
    stream.CallMethod("Open");
    stream.CallMethod("Write", {Variant::FromBytes(bytes)});
    stream.PutProperty("Position", std::int32_t{0});
    stream.PutProperty("Type", std::int32_t{2});
    const bool accepted = stream.PutProperty("Charset", Variant(charset));
    if (charsetAccepted != nullptr) *charsetAccepted = accepted;
    Variant text = stream.CallMethod("ReadText");
    stream.CallMethod("Close");
    return text;
  }
};

TEST_F(StreamClass, DecodesByCharsetLabelAsBrowsersResolveThem) {
  struct Case {
    std::u16string Charset;
    std::string Bytes;
    std::u16string Text;
  };
  const Case cases[] = {
      {u"utf-8", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
      {u"UTF-8", "\xEF\xBB\xBF" "ab", u"ab"},  // the byte-order mark is dropped
      {u"utf8", "\xE4\xB8\xAD", u"\u4E2D"},
      {u"big5", "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
      {u"BIG5", "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
      // Pages labelled gb2312 really hold GBK: U+5586 exists in GBK only.
      {u"gb2312", "\x86\xB4\xD6\xD0", u"\u5586\u4E2D"},
      {u"GBK", "\x86\xB4\xD6\xD0", u"\u5586\u4E2D"},
      {u"iso-8859-1", "\x80", u"\u20AC"},  // windows-1252, as browsers read it
      {u"Shift_JIS", "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
      {u"euc-kr", "\xC7\xD1\xB1\xB9", u"\uD55C\uAD6D"},
      {u"tis-620", "\xE4\xB7\xC2", u"\u0E44\u0E17\u0E22"},
      {u" utf-8 ", "ok", u"ok"},
      {u"Unicode", std::string("a\0b\0", 4), u"ab"},
      {u"utf-8", "a\xC3", u"a\uFFFD"},  // a truncated sequence
      {u"utf-8", "", u""},
  };
  for (const Case& c : cases) {
    bool accepted = false;
    const Variant text = Recode(c.Bytes, c.Charset, &accepted);
    EXPECT_TRUE(accepted) << std::string(c.Charset.begin(), c.Charset.end());
    EXPECT_EQ(text.AsString(), c.Text) << std::string(c.Charset.begin(), c.Charset.end());
  }
}

TEST_F(StreamClass, RefusesACharsetNoConverterKnows) {
  for (const std::u16string& name : {std::u16string(u"x-no-such-charset"), std::u16string(u""),
                                     std::u16string(u"\u4E2D\u6587")}) {
    bool accepted = true;
    Recode("abc", name, &accepted);
    EXPECT_FALSE(accepted);
  }
  ComObject stream = ComObject::Create("adodb.stream");
  stream.PutProperty("Charset", Variant(u"x-no-such-charset"));
  EXPECT_EQ(stream.GetProperty("Charset").AsString(), u"Unicode");  // the previous charset stays
}

// Whether the method call succeeded (ComObject only gives its result).
bool Succeeds(const ComObject& object, std::string_view method, std::vector<Variant> arguments = {}) {
  Variant result;
  return object.get()->CallMethod(method, arguments, result);
}

TEST_F(StreamClass, EnforcesModesAndPositions) {
  ComObject stream = ComObject::Create("Adodb.Stream");
  EXPECT_FALSE(Succeeds(stream, "Write", {Variant::FromBytes("x")}));  // not open
  EXPECT_TRUE(stream.PutProperty("Type", std::int32_t{1}));
  EXPECT_TRUE(Succeeds(stream, "Open"));
  EXPECT_EQ(stream.GetProperty("State").AsInt(), 1);
  EXPECT_FALSE(Succeeds(stream, "Write", {Variant(u"text")}));  // bytes only
  EXPECT_TRUE(Succeeds(stream, "Write", {Variant::FromBytes("hello")}));
  EXPECT_EQ(stream.GetProperty("Size").AsInt(), 5);
  EXPECT_EQ(stream.GetProperty("Position").AsInt(), 5);
  EXPECT_FALSE(stream.PutProperty("Type", std::int32_t{2}));  // only at position 0
  EXPECT_FALSE(stream.PutProperty("Position", std::int32_t{6}));
  EXPECT_TRUE(stream.PutProperty("Position", std::int32_t{0}));
  EXPECT_FALSE(Succeeds(stream, "ReadText"));  // binary mode
  EXPECT_TRUE(stream.PutProperty("Type", std::int32_t{2}));
  EXPECT_FALSE(Succeeds(stream, "Write", {Variant::FromBytes("x")}));  // text mode
  EXPECT_TRUE(stream.PutProperty("Charset", Variant(u"us-ascii")));
  EXPECT_EQ(stream.CallMethod("ReadText").AsString(), u"hello");
  EXPECT_TRUE(stream.GetProperty("EOS").AsBool());
  EXPECT_TRUE(Succeeds(stream, "Close"));
  EXPECT_FALSE(Succeeds(stream, "Close"));
  EXPECT_FALSE(stream.PutProperty("NoSuchMember", std::int32_t{1}));
}

}  // namespace
}  // namespace com
