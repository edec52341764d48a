// Which "Adodb.Stream" serves on Windows: the system's class where it decodes the charsets
// that pages declare, our stream class over the system's code pages where it does not.
#pragma once

#include <memory>

#include "winapi/com/automation.h"

namespace com {

// A new stream object of the class chosen for this system (chosen once per process, at the
// first stream made).
std::shared_ptr<DispatchObject> CreateSystemOrOwnStreamObject();

// True when the system's class passed the check (it made a stream that decoded UTF-8 and
// Big5 samples correctly); decides at the first call.
bool SystemStreamDecodes();

}  // namespace com
