// The system's automation objects behind our DispatchObject interface: creation by program
// identifier, and the members reached by name through IDispatch (GetIDsOfNames, Invoke).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <string_view>

#include "winapi/com/automation.h"

namespace com {

// Whether the calling thread has initialised COM: no class makes an object on one that has not.
bool ComInitializedOnThisThread();

// A new instance of the system's class; null when the class is missing, cannot be made on
// this thread (COM not initialised) or offers no IDispatch.
std::shared_ptr<DispatchObject> CreateSystemObject(std::string_view programId);

// Our interface over a system object (it takes a reference of its own); null for null.
std::shared_ptr<DispatchObject> WrapSystemObject(IDispatch* dispatch);

// The system object behind one of ours, or null when it is not a system object.
IDispatch* SystemDispatchOf(const DispatchObject* object);

// A Variant as the VARIANT the system takes (the caller clears it); false when the value
// has no VARIANT form.
bool ToSystemVariant(const Variant& value, VARIANT& out);
// A VARIANT the system gave as our Variant; kinds we do not use come back empty.
Variant FromSystemVariant(const VARIANT& value);

}  // namespace com
