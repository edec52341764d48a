// The automation layer over the system's COM: late binding through IDispatch with strings,
// numbers, bools, objects and byte arrays, creation only where COM is initialised (our own
// classes too), and "VBScript.RegExp" served by our own class.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "seams/system_bindings.h"
#include "winapi/com/automation.h"
#include "winapi/com/stream_choice_win.h"
#include "winapi/com/system_object_win.h"

namespace com {
namespace {

class SystemCom : public ::testing::Test {
 protected:
  void SetUp() override { initialized_ = SUCCEEDED(velthorn::bound::CoInitialize(nullptr)); }
  void TearDown() override {
    if (initialized_) velthorn::bound::CoUninitialize();
  }

 private:
  bool initialized_ = false;
};

// The system's "VBScript.RegExp" (Wine's, from vbscript.dll) exercises the adapter; the
// programs themselves make our own class.
ComObject SystemRegExp() { return ComObject(CreateSystemObject("vbscript.regexp")); }

TEST_F(SystemCom, RegExpIsOurOwnClass) {
  ComObject ours = ComObject::Create("VBScript.RegExp");
  ASSERT_FALSE(ours.IsEmpty());
  EXPECT_EQ(SystemDispatchOf(ours.get().get()), nullptr);
  EXPECT_NE(SystemDispatchOf(SystemRegExp().get().get()), nullptr);
}

TEST_F(SystemCom, RegExpIsLateBoundByMemberName) {
  ComObject engine = SystemRegExp();
  ASSERT_FALSE(engine.IsEmpty());
  EXPECT_TRUE(engine.PutProperty("Pattern", u"(\\w+)=(\\d+)"));
  EXPECT_TRUE(engine.PutProperty("Global", true));
  EXPECT_TRUE(engine.PutProperty("IgnoreCase", true));
  EXPECT_TRUE(engine.GetProperty("Global").AsBool());
  EXPECT_EQ(engine.GetProperty("Pattern").AsString(), u"(\\w+)=(\\d+)");

  ComObject matches = engine.CallMethod("Execute", {u"中文 a=1; bb=22"}).AsObject();
  ASSERT_FALSE(matches.IsEmpty());
  ASSERT_EQ(matches.GetProperty("Count").AsInt(), 2);
  ComObject second = matches.GetProperty("Item", {std::int32_t{1}}).AsObject();
  EXPECT_EQ(second.GetProperty("Value").AsString(), u"bb=22");
  EXPECT_EQ(second.GetProperty("FirstIndex").AsInt(), 8);  // UTF-16 units
  ComObject groups = second.GetProperty("SubMatches").AsObject();
  EXPECT_EQ(groups.GetProperty("Count").AsInt(), 2);
  EXPECT_EQ(groups.GetProperty("Item", {std::int32_t{1}}).AsString(), u"22");
  EXPECT_EQ(engine.CallMethod("Replace", {u"x=1", u"$2$1"}).AsString(), u"1x");
}

TEST_F(SystemCom, FailuresGiveTheEmptyValue) {
  ComObject engine = SystemRegExp();
  ASSERT_FALSE(engine.IsEmpty());
  EXPECT_TRUE(engine.GetProperty("NoSuchMember").IsEmpty());
  EXPECT_FALSE(engine.PutProperty("NoSuchMember", std::int32_t{1}));
  engine.PutProperty("Pattern", u"(");
  EXPECT_TRUE(engine.CallMethod("Execute", {u"a"}).AsObject().IsEmpty());  // syntax error
  ComObject matches = SystemRegExp().CallMethod("Execute", {u"a"}).AsObject();
  EXPECT_TRUE(matches.GetProperty("Item", {std::int32_t{5}}).IsEmpty());  // out of range
  EXPECT_TRUE(ComObject::Create("No.SuchClass").IsEmpty());
}

TEST(SystemComWithoutInitialisation, NoObjectIsMade) {
  std::thread([] {
    EXPECT_TRUE(ComObject::Create("VBScript.RegExp").IsEmpty());
    EXPECT_TRUE(ComObject::Create("Adodb.Stream").IsEmpty());
  }).join();
}

TEST(SystemVariant, ByteArraysCrossWithEveryByte) {
  const std::string bytes("a\0\xFF\x80z", 5);
  VARIANT value;
  ASSERT_TRUE(ToSystemVariant(Variant::FromBytes(bytes), value));
  EXPECT_EQ(V_VT(&value), VT_ARRAY | VT_UI1);
  const Variant back = FromSystemVariant(value);
  VariantClear(&value);
  EXPECT_EQ(back.kind(), Variant::Kind::Bytes);
  EXPECT_EQ(back.AsBytes(), bytes);
}

TEST(SystemVariant, NumbersOfOtherKindsArriveCoerced) {
  VARIANT value;
  VariantInit(&value);
  V_VT(&value) = VT_I2;
  V_I2(&value) = -7;
  EXPECT_EQ(FromSystemVariant(value).AsInt(), -7);
  V_VT(&value) = VT_R4;
  V_R4(&value) = 2.5f;
  EXPECT_EQ(FromSystemVariant(value).AsInt(), 2);  // automation rounds halves to even
}

// Which class decodes is chosen at run time; tests/http/stream_class_test decodes through it.
TEST_F(SystemCom, AStreamIsMadeOfTheClassChosenForThisSystem) {
  std::fprintf(stderr, "Adodb.Stream on this system: %s\n",
               SystemStreamDecodes() ? "the system's class" : "ours over MultiByteToWideChar");
  EXPECT_FALSE(ComObject::Create("ADODB.Stream").IsEmpty());
}

}  // namespace
}  // namespace com
