// Both ask first whether COM is initialised here, as the system's class factory does.
#include "winapi/com/regexp_choice_win.h"

#include "winapi/com/regexp_class.h"
#include "winapi/com/system_object_win.h"

namespace com {

std::shared_ptr<DispatchObject> CreateOwnRegExpObject() {
  if (!ComInitializedOnThisThread()) return nullptr;
  return CreateRegExpObject();
}

std::shared_ptr<DispatchObject> CreateSystemRegExpObject() {
  if (!ComInitializedOnThisThread()) return nullptr;
  return CreateSystemObject("VBScript.RegExp");
}

}  // namespace com
