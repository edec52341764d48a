// The text of a page saved to a file, decoded as WebRequest decodes a body that arrives: by
// the charset the page declares in its first 1024 bytes, or by one the caller names.
#pragma once

#include <optional>
#include <string_view>

#include "seams/text_types.h"

namespace velthorn::posts {

enum class SavedPageDecoding {
  AsItStands,  // code page 936 already: the text is the bytes up to the first zero byte
  Recoded,     // `recoded` holds the text
  Refused,     // the named charset is not one the stream component knows
};

// Without `charset`, the charset the page declares ("gbk", "gb2312" or none: as it stands; a
// declared charset the stream refuses leaves the page as it stands, as WebRequest does).
// With it, that charset whatever the page declares.
SavedPageDecoding DecodeSavedPage(std::string_view bytes, const std::optional<Text>& charset, Text& recoded);

}  // namespace velthorn::posts
