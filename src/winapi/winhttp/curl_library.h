// libcurl's global state, shared by every libcurl user of the program: the WinHTTP stand-in
// and the start-up download.
#pragma once

#ifndef _WIN32
namespace standin::winhttp {

// Sets libcurl up once per process before the first transfer (the static that holds it is
// initialised once even when threads start transfers at the same time); it is cleaned up
// at exit.
void StartCurl();

}  // namespace standin::winhttp
#endif
