// kernel32.dll stand-in export table: the code page conversions.
#include "winapi/loader/loader.h"

// Filled in by the code page stand-in (MultiByteToWideChar, WideCharToMultiByte).
StandInExports Kernel32StandInExports() { return {}; }
