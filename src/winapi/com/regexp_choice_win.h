// Which "VBScript.RegExp" serves on Windows: our own class over the matching engine, as on
// Linux, so both platforms give one set of results within the same limits. The system's class
// serves only where a test registers it, to cross-check the dialect against it under Wine.
#pragma once

#include <memory>

#include "winapi/com/automation.h"

namespace com {

// A new RegExp object of ours; null on a thread that has not initialised COM, as for every
// class.
std::shared_ptr<DispatchObject> CreateOwnRegExpObject();

// A new RegExp object of the system's, likewise.
std::shared_ptr<DispatchObject> CreateSystemRegExpObject();

}  // namespace com
