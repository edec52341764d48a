// The label table of charset_labels.h.
#include "winapi/com/charset_labels.h"

#include <algorithm>
#include <array>

namespace com {

namespace {

// Turns a charset name into a converter name and a code page by a linear search of a constant
// table. NormalizeCharsetLabel has to run first: the table's labels are in lower case and the
// lookup compares exactly, so "GB2312" is found only as "gb2312". The group returned points into
// the table, which lasts as long as the program, so callers must not free it.
struct LabelGroup {
  CharsetLabelGroup Group;
  // 17 is the length of the longest list, that of windows-1252; shorter lists are padded with null
  // pointers. A longer list needs a larger size here to compile.
  std::array<const char*, 17> Labels;
};

// Labels of the WHATWG Encoding Standard whose meaning differs from ICU's alias of that name.
constexpr LabelGroup kWhatwgLabels[] = {
    {{"windows-936", 936},
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk"}},
    {{"windows-1252", 1252},
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
      "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252",
      "x-cp1252"}},
    {{"windows-950", 950},
     {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {{"windows-949", 949},
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601",
      "ksc_5601", "windows-949"}},
    {{"windows-31j", 932},
     {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
    {{"windows-874", 874},
     {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {{"windows-1254", 1254},
     {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
      "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
    {{"UTF-16LE", 1200},
     {"unicode", "utf-16", "utf-16le", "csunicode", "iso-10646-ucs-2", "ucs-2", "unicodefeff"}},
    {{"UTF-16BE", 1201},
     {"unicodefffe", "utf-16be"}},
    {{"UTF-8", 65001},
     {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
};

}  // namespace

std::string NormalizeCharsetLabel(std::u16string_view label) {
  std::string name;
  for (char16_t unit : label) {
    // A single such unit empties the whole result; the units that pass fit in a char.
    if (unit > 0x7E) return {};
    name += static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit - u'A' + u'a' : unit);
  }
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!name.empty() && space(name.back())) name.pop_back();
  // A label of white space alone is already empty here, and the erase then removes nothing.
  name.erase(name.begin(), std::find_if_not(name.begin(), name.end(), space));
  return name;
}

const CharsetLabelGroup* FindCharsetLabelGroup(std::string_view normalizedLabel) {
  for (const LabelGroup& group : kWhatwgLabels) {
    for (const char* groupLabel : group.Labels) {
      // The null test must come first, because comparing a string_view with a null pointer is
      // undefined.
      if (groupLabel != nullptr && normalizedLabel == groupLabel) return &group.Group;
    }
  }
  return nullptr;
}

}  // namespace com
