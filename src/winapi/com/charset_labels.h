// Charset labels as Windows and browsers resolve them: the WHATWG Encoding Standard's label
// table where it differs from a converter library's own aliases ("gb2312" means GBK,
// "iso-8859-1" means windows-1252), with each group's converter name and code page.
#pragma once

#include <string>
#include <string_view>

namespace com {

struct CharsetLabelGroup {
  const char* Converter;  // ICU converter name
  unsigned CodePage;      // Windows code page
};

// The label in lower case without surrounding white space; empty when it holds anything
// but printable ASCII.
std::string NormalizeCharsetLabel(std::u16string_view label);

// The group of a normalised label, or null when the table does not name it.
const CharsetLabelGroup* FindCharsetLabelGroup(std::string_view normalizedLabel);

}  // namespace com
