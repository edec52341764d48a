// The system's own multi-threaded apartment, joined straight through ole32 (the bindings table
// keeps CoInitialize, which the window and the portable code call).
#include "winapi/com/com_apartment.h"

#include <objbase.h>

namespace com {

MultiThreadedApartment::MultiThreadedApartment() : initialization_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}

MultiThreadedApartment::~MultiThreadedApartment() {
  if (SUCCEEDED(initialization_)) ::CoUninitialize();
}

}  // namespace com
