// COM initialisation for the length of a test, through the ole32 stand-in.
#pragma once

#include "winapi/com/com_apartment.h"

class ComInitializedScope {
 public:
  ComInitializedScope() { standin::CoInitialize(nullptr); }
  ~ComInitializedScope() { standin::CoUninitialize(); }
  ComInitializedScope(const ComInitializedScope&) = delete;
  ComInitializedScope& operator=(const ComInitializedScope&) = delete;
};
