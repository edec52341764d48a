// The "Adodb.Stream" automation class: decodes a byte buffer in a named charset.
#pragma once

#include <memory>

#include "winapi/com/automation.h"

namespace com {
// A new stream object, or null when the class is not available.
std::shared_ptr<DispatchObject> CreateStreamObject();
}  // namespace com
