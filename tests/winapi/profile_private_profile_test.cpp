// The INI reader: name matching, trimming, quotes, first match, length limits, encodings.
#include "winapi/profile/private_profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 帖子1 / 网址1 / 帖子2 / 网址2 in code page 936.
const std::string kThread1 = "\xCC\xFB\xD7\xD3\x31";
const std::string kAddress1 = "\xCD\xF8\xD6\xB7\x31";
const std::string kThread2 = "\xCC\xFB\xD7\xD3\x32";
const std::string kAddress2 = "\xCD\xF8\xD6\xB7\x32";

struct LookupCase {
  const char* Name;
  std::string File;
  std::string Section;
  std::string Key;
  std::string Expected;
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.Name; }

class ProfileLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(ProfileLookup, FindsTheValueAsTheSystemReaderDoes) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(profile::FindProfileValue(c.File, c.Section, c.Key), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileLookup,
    testing::Values(
        LookupCase{"Plain", "[a]\r\nk=v\r\n", "a", "k", "v"},
        LookupCase{"ChineseNames", "[" + kThread1 + "]\r\n" + kAddress1 + "=http://h/t-1.html\r\n", kThread1,
                   kAddress1, "http://h/t-1.html"},
        LookupCase{"SecondSectionOfTwo",
                   "[" + kThread1 + "]\n" + kAddress1 + "=one\n[" + kThread2 + "]\n" + kAddress2 + "=two\n", kThread2,
                   kAddress2, "two"},
        LookupCase{"KeyOfOtherSectionNotTaken", "[a]\nk=1\n[b]\nj=2\n", "b", "k", ""},
        LookupCase{"LatinLettersIgnoreCase", "[Thread]\nURL=x\n", "tHREAD", "url", "x"},
        LookupCase{"SpacesAroundNamesAndValue", "  [  a  ]  \n\t k \t=  v w  \n", "a", "k", "v w"},
        LookupCase{"LeadingControlBytesOfArgumentsIgnored", "[a]\nk=v\n", "\t a", " \x01k", "v"},
        LookupCase{"DoubleQuotesRemoved", "[a]\nk=\"  v \"\n", "a", "k", "  v "},
        LookupCase{"SingleQuotesRemoved", "[a]\nk='v'\n", "a", "k", "v"},
        LookupCase{"UnmatchedQuoteKept", "[a]\nk=\"v\n", "a", "k", "\"v"},
        LookupCase{"FirstKeyWins", "[a]\nk=1\nk=2\n", "a", "k", "1"},
        LookupCase{"FirstSectionWins", "[a]\nj=1\n[a]\nk=2\n", "a", "k", ""},
        LookupCase{"EqualsInsideValueKept", "[a]\nk=x=y\n", "a", "k", "x=y"},
        LookupCase{"OldMacLineEnds", "[a]\rk=v\r", "a", "k", "v"},
        LookupCase{"LastLineWithoutLineEnd", "[a]\nk=v", "a", "k", "v"},
        LookupCase{"KeyBeforeAnySectionIgnored", "k=0\n[a]\nk=v\n", "a", "k", "v"},
        LookupCase{"CommentLineIgnored", "[a]\n;k=0\nk=v\n", "a", "k", "v"},
        LookupCase{"MissingSection", "[a]\nk=v\n", "b", "k", ""},
        LookupCase{"MissingKey", "[a]\nk=v\n", "a", "j", ""},
        LookupCase{"EmptySectionName", "[]\nk=v\n", "", "k", ""},
        LookupCase{"EmptyKeyName", "[a]\n=v\n", "a", "", ""},
        LookupCase{"EmptyFile", "", "a", "k", ""},
        LookupCase{"ValueEndsAtAZeroByte", std::string("[a]\nk=\"ab\0cd\"\n", 14), "a", "k", "ab"},
        // 0xD7 0x41 is one double-byte character; its trail byte must not be folded to 'a'.
        LookupCase{"TrailByteNotFolded", "[\xD7\x41]\nk=v\n", "\xD7\x61", "k", ""},
        LookupCase{"Utf8WithByteOrderMarkConverted",
                   "\xEF\xBB\xBF[\xE5\xB8\x96\xE5\xAD\x90\x31]\n\xE7\xBD\x91\xE5\x9D\x80\x31=\xE4\xB8\xAD\n", kThread1,
                   kAddress1, "\xD6\xD0"},
        // What a Linux editor writes: UTF-8 without a byte-order mark.
        LookupCase{"Utf8WithoutByteOrderMarkConverted",
                   "[\xE5\xB8\x96\xE5\xAD\x90\x31]\n\xE7\xBD\x91\xE5\x9D\x80\x31=http://h/\xE4\xB8\xAD-1.html\n",
                   kThread1, kAddress1, "http://h/\xD6\xD0-1.html"},
        // Code page 936 bytes are no well-formed UTF-8: the file stays code page 936.
        LookupCase{"CodePage936NotTakenForUtf8", "[" + kThread1 + "]\n" + kAddress1 + "=\xD6\xD0\n", kThread1, kAddress1,
                   "\xD6\xD0"},
        // One malformed sequence anywhere makes the whole file code page 936.
        LookupCase{"Utf8WithOneStrayByteIsCodePage936",
                   "[\xE5\xB8\x96\xE5\xAD\x90\x31]\n\xE7\xBD\x91\xE5\x9D\x80\x31=x\n; \xD6\xD0\n[" + kThread1 + "]\n" +
                       kAddress1 + "=y\n",
                   kThread1, kAddress1, "y"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.Name); });

TEST(ProfileLimit, ValueIsCutAtTheLimitWithoutSplittingACharacter) {
  const std::string ascii(20000, 'x');
  EXPECT_EQ(profile::FindProfileValue("[a]\nk=" + ascii + "\n", "a", "k").size(), profile::kMaxValueBytes);

  // 10238 ASCII bytes then a double-byte character: the character would end past the limit.
  const std::string value = std::string(profile::kMaxValueBytes - 1, 'x') + "\xD6\xD0";
  EXPECT_EQ(profile::FindProfileValue("[a]\nk=" + value + "\n", "a", "k"), std::string(profile::kMaxValueBytes - 1, 'x'));
}

}  // namespace
