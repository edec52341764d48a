// The "VBScript.RegExp" automation class over the matching engine (src/engine). Properties
// "IgnoreCase", "Multiline", "Global" (bool, false at first) and "Pattern" (text); methods
// "Execute"(subject) giving a match collection, "Replace"(subject, replacement) giving a text
// and "Test"(subject) giving a bool. A pattern that does not compile, a subject that is not valid UTF-16 or a
// run beyond the engine's limits makes the method fail.
#pragma once

#include <memory>

#include "winapi/com/automation.h"

namespace com {
std::shared_ptr<DispatchObject> CreateRegExpObject();
}  // namespace com
