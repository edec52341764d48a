// "VBScript.RegExp" on Windows is the system's own class.
#include "winapi/com/regexp_class.h"

#include "winapi/com/system_object_win.h"

namespace com {
std::shared_ptr<DispatchObject> CreateRegExpObject() { return CreateSystemObject("VBScript.RegExp"); }
}  // namespace com
