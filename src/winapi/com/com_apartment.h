// The calling thread's COM apartment: the multi-threaded one that velthorn-cli's threads join
// before anything of theirs initialises COM for itself; and on POSIX the stand-ins of
// CoInitialize, CoInitializeEx and CoUninitialize, a per-thread initialisation count and
// apartment model, so that tests can show every initialisation is undone exactly once.
#pragma once

#include "winapi/win_types.h"

namespace com {

// While it lives, the calling thread is in the multi-threaded apartment (CoInitializeEx, not
// through the bindings table): a later CoInitialize on the thread (RegexObject's, WebRequest's)
// then fails with RPC_E_CHANGED_MODE and changes nothing, so that no single-threaded apartment
// is made. Under Wine such an apartment starts a desktop process that keeps the program's
// standard error open about a second after the program ends.
class MultiThreadedApartment {
 public:
  MultiThreadedApartment();
  ~MultiThreadedApartment();
  MultiThreadedApartment(const MultiThreadedApartment&) = delete;
  MultiThreadedApartment& operator=(const MultiThreadedApartment&) = delete;

  HRESULT Initialization() const { return initialization_; }

 private:
  HRESULT initialization_;
};

}  // namespace com

#ifndef _WIN32
namespace standin {
HRESULT CoInitialize(LPVOID reserved);
// COINIT_MULTITHREADED or COINIT_APARTMENTTHREADED: a thread initialised in one model gets
// RPC_E_CHANGED_MODE for the other, and nothing is counted, as the system does.
HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
void CoUninitialize();
// Current initialisation depth of the calling thread (0: COM is not initialised here).
int ComInitializationDepth();
// Whether the calling thread is in the multi-threaded apartment.
bool InMultiThreadedApartment();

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
