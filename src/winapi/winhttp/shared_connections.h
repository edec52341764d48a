// The one libcurl share of the process: its connection cache (with the name and TLS session
// caches), so that requests to one host reuse the connections earlier requests left open,
// whichever session or thread made them, as the system stack keeps its connections.
#pragma once

#ifndef _WIN32
typedef void CURLSH;

namespace standin::winhttp {

// Made on first use and kept for the life of the process (a thread the process leaves
// running at its end may still be using it); null when libcurl cannot make one.
CURLSH* SharedConnections();

}  // namespace standin::winhttp
#endif
