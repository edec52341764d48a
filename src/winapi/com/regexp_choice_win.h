// Which "VBScript.RegExp" serves on Windows: our own class over the matching engine, as on
// Linux, so both platforms give one set of results within the same limits. The system's class
// serves only where a test asks for it, to cross-check the dialect against it under Wine.
#pragma once

#include <memory>

#include "winapi/com/automation.h"

namespace com {

// A new RegExp object: ours, or the system's where VELTHORN_REGEXP_CLASS=system (read once;
// nothing in the product sets it). Null on a thread that has not initialised COM, as for
// every class.
std::shared_ptr<DispatchObject> CreateOwnOrSystemRegExpObject();

// Whether VELTHORN_REGEXP_CLASS names the system's class.
bool SystemRegExpChosenForTesting();

}  // namespace com
