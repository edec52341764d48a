// COM initialisation for the length of a test, through the bindings table: the ole32
// stand-in on POSIX, the system's COM on Windows.
#pragma once

#include "seams/system_bindings.h"
#include "winapi/com/com_apartment.h"

class ComInitializedScope {
 public:
  ComInitializedScope() { velthorn::bound::CoInitialize(nullptr); }
  ~ComInitializedScope() { velthorn::bound::CoUninitialize(); }
  ComInitializedScope(const ComInitializedScope&) = delete;
  ComInitializedScope& operator=(const ComInitializedScope&) = delete;
};
