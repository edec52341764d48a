// The environment variable is read once per process: every object of a run is of one class.
#include "winapi/com/regexp_choice_win.h"

#include <cstdlib>
#include <cstring>

#include "winapi/com/regexp_class.h"
#include "winapi/com/system_object_win.h"

namespace com {

bool SystemRegExpChosenForTesting() {
  static const bool system = [] {
    const char* chosen = std::getenv("VELTHORN_REGEXP_CLASS");
    return chosen != nullptr && std::strcmp(chosen, "system") == 0;
  }();
  return system;
}

std::shared_ptr<DispatchObject> CreateOwnOrSystemRegExpObject() {
  if (!ComInitializedOnThisThread()) return nullptr;
  if (SystemRegExpChosenForTesting()) return CreateSystemObject("VBScript.RegExp");
  return CreateRegExpObject();
}

}  // namespace com
