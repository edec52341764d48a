// POSIX stand-ins of CoInitialize and CoUninitialize: a per-thread initialisation count,
// so that tests can show every initialisation is undone exactly once.
#pragma once

#include "winapi/win_types.h"

#ifndef _WIN32
namespace standin {
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
// Current initialisation depth of the calling thread (0: COM is not initialised here).
int ComInitializationDepth();

// While one exists, CoInitialize fails with RPC_E_CHANGED_MODE and counts nothing, as the
// system does on a thread already initialised for another apartment model.
class ScopedApartmentModeConflict {
 public:
  ScopedApartmentModeConflict();
  ~ScopedApartmentModeConflict();
  ScopedApartmentModeConflict(const ScopedApartmentModeConflict&) = delete;
  ScopedApartmentModeConflict& operator=(const ScopedApartmentModeConflict&) = delete;
};
}  // namespace standin
#endif
