// The "VBScript.RegExp" automation class over the matching engine (src/engine). Properties
// "IgnoreCase", "Multiline", "Global" (bool, false at first) and "Pattern" (text); methods
// "Execute"(subject) giving a match collection, "Replace"(subject, replacement) giving a text
// and "Test"(subject) giving a bool. A pattern that does not compile, a subject that is not valid UTF-16 or a
// run beyond the engine's limits makes the method fail.
#pragma once

#include <memory>

#include "engine/regexp_matcher.h"
#include "winapi/com/automation.h"
#include "winapi/com/class_registry.h"

namespace com {

// An object whose runs search as the product's do.
std::shared_ptr<DispatchObject> CreateRegExpObject();
// An object whose runs search as `search` says: one engine alone, or subjects split into
// parts from another size.
std::shared_ptr<DispatchObject> CreateRegExpObject(const engine::SearchChoice& search);

// The class table's factory of objects whose runs use `engine` (a test's, or the command
// line's --regexp-engine, registered with ScopedClassRegistration).
ClassFactory RegExpClassFactory(engine::MatchEngine engine);

}  // namespace com
