// Per-thread COM initialisation count and the ole32.dll stand-in export table.
#include "winapi/com/com_apartment.h"

#include "winapi/loader/loader.h"
#include "winapi/win_functions.h"

namespace standin {

namespace {
thread_local int initializationDepth = 0;
thread_local int modeConflicts = 0;
constexpr HRESULT kChangedMode = static_cast<HRESULT>(0x80010106u);  // RPC_E_CHANGED_MODE
}  // namespace

// The first initialisation on a thread gives S_OK, later ones S_FALSE, as the system does.
HRESULT CoInitialize(LPVOID) {
  if (modeConflicts > 0) return kChangedMode;
  return initializationDepth++ == 0 ? S_OK : S_FALSE;
}

ScopedApartmentModeConflict::ScopedApartmentModeConflict() { ++modeConflicts; }
ScopedApartmentModeConflict::~ScopedApartmentModeConflict() { --modeConflicts; }

// An unmatched call does nothing rather than driving the count below zero.
void CoUninitialize() {
  if (initializationDepth > 0) --initializationDepth;
}

int ComInitializationDepth() { return initializationDepth; }

}  // namespace standin

StandInExports Ole32StandInExports() {
  return {
      {"CoInitialize", reinterpret_cast<FARPROC>(static_cast<PFN_CoInitialize>(&standin::CoInitialize))},
      {"CoUninitialize", reinterpret_cast<FARPROC>(static_cast<PFN_CoUninitialize>(&standin::CoUninitialize))},
  };
}
