// Test-only seam of the WinHTTP stand-in: while a test server socket is named, every
// connection of every transfer goes to that abstract Unix socket (a server inside the test
// process) whatever host the address names, so no name is looked up and nothing reaches
// the network. Fuzz targets script whole responses through it.
#pragma once

#include <string>

#ifndef _WIN32
typedef void CURL;

namespace standin {

// Names the abstract Unix socket for all later transfers; the empty name restores the network.
void SetTestServerSocketForTesting(std::string abstractSocketName);

namespace winhttp {
// Points the transfer at the named test server socket; does nothing when none is named.
void UseTestServerSocketIfSet(CURL* easy);
}  // namespace winhttp

}  // namespace standin
#endif
