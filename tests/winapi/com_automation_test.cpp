// The late-binding layer: creation by program identifier, member names, Variant coercions
// and the lifetime of objects reached through one another.
#include <gtest/gtest.h>

#include "com_test_support.h"
#include "winapi/com/automation.h"
#include "winapi/com/class_registry.h"

namespace {

using com::ComObject;
using com::Variant;

TEST(ComObjectCreate, NeedsComInitialisedOnTheCallingThread) {
  ASSERT_EQ(standin::ComInitializationDepth(), 0);
  EXPECT_TRUE(ComObject::Create("VBScript.RegExp").IsEmpty());
  ComInitializedScope com;
  EXPECT_FALSE(ComObject::Create("VBScript.RegExp").IsEmpty());
}

TEST(ComObjectCreate, FindsProgramIdentifiersWhateverTheirLetterCase) {
  ComInitializedScope com;
  EXPECT_FALSE(ComObject::Create("vbscript.regexp").IsEmpty());
  EXPECT_FALSE(ComObject::Create("VBSCRIPT.REGEXP").IsEmpty());
  EXPECT_NE(com::FindClassFactory("adodb.stream"), nullptr);
  EXPECT_NE(com::FindClassFactory("ADODB.Stream"), nullptr);
  EXPECT_TRUE(ComObject::Create("VBScript.RegExp2").IsEmpty());
  EXPECT_TRUE(ComObject::Create("").IsEmpty());
}

TEST(ComObjectCreate, AMissingClassGivesTheEmptyObject) {
  ComInitializedScope com;
  {
    com::ScopedClassRegistration missing("vbscript.regexp", nullptr);
    EXPECT_TRUE(ComObject::Create("VBScript.RegExp").IsEmpty());
  }
  EXPECT_FALSE(ComObject::Create("VBScript.RegExp").IsEmpty());
}

TEST(ComObjectMembers, NamesIgnoreLetterCase) {
  ComInitializedScope com;
  ComObject engine = ComObject::Create("VBScript.RegExp");
  EXPECT_TRUE(engine.PutProperty("pattern", u"a+"));
  EXPECT_EQ(engine.GetProperty("PATTERN").AsString(), u"a+");
  EXPECT_TRUE(engine.PutProperty("GLOBAL", true));
  EXPECT_TRUE(engine.GetProperty("global").AsBool());
  ComObject matches = engine.CallMethod("eXeCuTe", {u"aa b aaa"}).AsObject();
  EXPECT_EQ(matches.GetProperty("count").AsInt(), 2);
}

TEST(ComObjectMembers, FailuresGiveTheEmptyValueAndTheCallerGoesOn) {
  ComInitializedScope com;
  ComObject engine = ComObject::Create("VBScript.RegExp");
  EXPECT_FALSE(engine.PutProperty("NoSuchMember", true));
  EXPECT_TRUE(engine.GetProperty("NoSuchMember").IsEmpty());
  EXPECT_TRUE(engine.CallMethod("NoSuchMethod", {u"x"}).IsEmpty());
  EXPECT_TRUE(engine.CallMethod("Execute").IsEmpty());  // argument missing

  ComObject nothing;
  EXPECT_FALSE(nothing.PutProperty("Pattern", u"a"));
  EXPECT_TRUE(nothing.GetProperty("Pattern").IsEmpty());
  EXPECT_TRUE(nothing.CallMethod("Execute", {u"a"}).AsObject().IsEmpty());
  EXPECT_EQ(nothing.GetProperty("Count").AsInt(), 0);
  EXPECT_EQ(nothing.GetProperty("Value").AsString(), u"");
  nothing.Release();  // releasing an empty object does nothing
  EXPECT_TRUE(nothing.IsEmpty());

  engine.PutProperty("Pattern", u"a");
  ComObject matches = engine.CallMethod("Execute", {u"a"}).AsObject();
  for (int index : {-1, 1, 1000}) {
    EXPECT_TRUE(matches.GetProperty("Item", {index}).IsEmpty()) << index;
  }
  EXPECT_TRUE(matches.GetProperty("Item", {u"0"}).IsEmpty());
}

TEST(Variant, CoercesBetweenNumbersOnlyAndOtherwiseGivesTheEmptyValue) {
  EXPECT_EQ(Variant(2.5).AsInt(), 2);   // halves round to even
  EXPECT_EQ(Variant(3.5).AsInt(), 4);
  EXPECT_EQ(Variant(-1.4).AsInt(), -1);
  EXPECT_EQ(Variant(1e12).AsInt(), 0);  // out of range
  EXPECT_EQ(Variant(true).AsInt(), -1);
  EXPECT_TRUE(Variant(std::int32_t{7}).AsBool());
  EXPECT_FALSE(Variant(0.0).AsBool());
  EXPECT_DOUBLE_EQ(Variant(std::int32_t{3}).AsDouble(), 3.0);
  EXPECT_EQ(Variant(std::int32_t{3}).AsString(), u"");
  EXPECT_EQ(Variant(u"12").AsInt(), 0);
  EXPECT_EQ(Variant::FromBytes(std::string("a\0b", 3)).AsBytes(), std::string("a\0b", 3));
  EXPECT_EQ(Variant(u"x").AsBytes(), "");
  EXPECT_TRUE(Variant(u"x").AsObject().IsEmpty());
  Variant cleared(u"x");
  cleared.Clear();
  EXPECT_TRUE(cleared.IsEmpty());
}

TEST(ComObjectLifetime, ResultsOutliveTheObjectsThatMadeThemAndAreFreedAfterTheLastReference) {
  ComInitializedScope com;
  std::weak_ptr<com::DispatchObject> engineWatch;
  std::weak_ptr<com::DispatchObject> collectionWatch;
  ComObject match;
  {
    ComObject engine = ComObject::Create("VBScript.RegExp");
    engineWatch = engine.get();
    engine.PutProperty("Pattern", u"(b)");
    ComObject matches = engine.CallMethod("Execute", {u"abc"}).AsObject();
    collectionWatch = matches.get();
    match = matches.GetProperty("Item", {0}).AsObject();
    ComObject copy = engine;  // a second reference of its own
    engine.Release();
    EXPECT_FALSE(engineWatch.expired());
  }
  EXPECT_TRUE(engineWatch.expired());
  EXPECT_TRUE(collectionWatch.expired());
  EXPECT_EQ(match.GetProperty("Value").AsString(), u"b");
  EXPECT_EQ(match.GetProperty("SubMatches").AsObject().GetProperty("Item", {0}).AsString(), u"b");
}

// A member looked up once by name reads the same from every object of its class as the
// name does; a class without numbers and a member that does not exist are read by name.
TEST(NamedMembers, ReadWhatTheirNamesReadFromEveryObjectOfTheClass) {
  ComInitializedScope com;
  ComObject engine = ComObject::Create("VBScript.RegExp");
  engine.PutProperty("Pattern", u"(a)(b)?");
  engine.PutProperty("Global", true);
  ComObject matches = engine.CallMethod("Execute", {u"xab a"}).AsObject();
  com::NamedMember item("ITEM");
  com::NamedMember groups("SubMatches");
  com::NamedMember value("value");
  com::NamedMember missing("Nothing");
  for (int index = 0; index < 2; ++index) {
    ComObject match = matches.GetProperty(item, {index}).AsObject();
    EXPECT_EQ(match.GetProperty(value).AsString(), matches.GetProperty("Item", {index}).AsObject().GetProperty("Value").AsString());
    ComObject submatches = match.GetProperty(groups).AsObject();
    com::NamedMember groupItem("Item");
    EXPECT_EQ(submatches.GetProperty(groupItem, {0}).AsString(), u"a");
    EXPECT_EQ(submatches.GetProperty(groupItem, {1}).kind(), index == 0 ? Variant::Kind::String : Variant::Kind::Empty);
    EXPECT_TRUE(submatches.GetProperty(groupItem, {2}).IsEmpty());
    EXPECT_TRUE(match.GetProperty(missing).IsEmpty());
  }
  EXPECT_EQ(matches.GetProperty(item, {0}).AsObject().GetProperty(value).AsString(), u"ab");
  EXPECT_TRUE(matches.GetProperty(item, {2}).IsEmpty());
  com::NamedMember pattern("Pattern");
  EXPECT_EQ(engine.GetProperty(pattern).AsString(), u"(a)(b)?");  // a class without numbers
  com::NamedMember count("Count");
  EXPECT_EQ(ComObject().GetProperty(count).kind(), Variant::Kind::Empty);
  EXPECT_EQ(matches.GetProperty(count).AsInt(), 2);
}

}  // namespace
