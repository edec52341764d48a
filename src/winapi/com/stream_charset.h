// The stream class's charsets: which decoder a charset name stands for, and decoding with it.
#pragma once

#include <string>
#include <string_view>

namespace com {

// The decoder for a charset label (ASCII letter case and surrounding spaces ignored), or
// empty when no decoder accepts the label.
std::string ResolveCharset(std::u16string_view label);

// The bytes as text in that decoder's charset, a leading byte-order mark dropped; empty for
// no bytes or an unknown decoder.
std::u16string Decode(const std::string& decoder, std::string_view bytes);

}  // namespace com
