// The request header block of WebRequest: the caller's lines, then each default line whose
// search text the block does not yet hold anywhere, then the Cookie line.
#pragma once

#include "seams/text_types.h"

namespace velthorn {

// RequestCookies null: the caller passed none (no Cookie line is added). Without
// `withDefaultLines` the caller's lines are the whole block but for the Cookie line.
Text BuildRequestHeaderBlock(const Text& ExtraHeaders, const Text* RequestCookies, bool withDefaultLines = true);

}  // namespace velthorn
