// winhttp.dll stand-in export table.
#include "winapi/loader/loader.h"

// Filled in by the WinHTTP stand-in over libcurl; until then every WinHTTP entry is unbound.
StandInExports WinHttpStandInExports() { return {}; }
