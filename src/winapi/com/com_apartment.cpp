// Per-thread COM initialisation count and apartment model, and the ole32.dll stand-in export
// table.
#include "winapi/com/com_apartment.h"

#include "winapi/loader/loader.h"
#include "winapi/win_functions.h"

namespace standin {

namespace {
thread_local int initializationDepth = 0;
thread_local bool multiThreaded = false;
thread_local int modeConflicts = 0;

bool Succeeded(HRESULT result) { return result == S_OK || result == S_FALSE; }
}  // namespace

// The first initialisation on a thread gives S_OK and sets its model, later ones of that model
// S_FALSE, as the system does.
HRESULT CoInitializeEx(LPVOID, DWORD model) {
  const bool wantsMultiThreaded = (model & COINIT_APARTMENTTHREADED) == 0;
  if (modeConflicts > 0) return RPC_E_CHANGED_MODE;
  if (initializationDepth > 0 && wantsMultiThreaded != multiThreaded) return RPC_E_CHANGED_MODE;
  if (initializationDepth++ > 0) return S_FALSE;
  multiThreaded = wantsMultiThreaded;
  return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

ScopedApartmentModeConflict::ScopedApartmentModeConflict() { ++modeConflicts; }
ScopedApartmentModeConflict::~ScopedApartmentModeConflict() { --modeConflicts; }

// An unmatched call does nothing rather than driving the count below zero.
void CoUninitialize() {
  if (initializationDepth > 0) --initializationDepth;
}

int ComInitializationDepth() { return initializationDepth; }

bool InMultiThreadedApartment() { return initializationDepth > 0 && multiThreaded; }

}  // namespace standin

namespace com {

MultiThreadedApartment::MultiThreadedApartment()
    : initialization_(standin::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}

MultiThreadedApartment::~MultiThreadedApartment() {
  if (standin::Succeeded(initialization_)) standin::CoUninitialize();
}

}  // namespace com

StandInExports Ole32StandInExports() {
  return {
      {"CoInitialize", reinterpret_cast<FARPROC>(static_cast<PFN_CoInitialize>(&standin::CoInitialize))},
      {"CoUninitialize", reinterpret_cast<FARPROC>(static_cast<PFN_CoUninitialize>(&standin::CoUninitialize))},
  };
}
