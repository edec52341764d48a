// The fifteen WinHTTP functions of the stand-in over libcurl, under their system names in
// namespace standin; the export table of winhttp.dll hands these to the bindings resolver.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "winapi/win_functions.h"

#ifndef _WIN32
namespace standin {

// Declared through the system signatures, so that they cannot drift apart.
std::remove_pointer_t<PFN_WinHttpCheckPlatform> WinHttpCheckPlatform;
std::remove_pointer_t<PFN_WinHttpCrackUrl> WinHttpCrackUrl;
std::remove_pointer_t<PFN_WinHttpOpen> WinHttpOpen;
std::remove_pointer_t<PFN_WinHttpConnect> WinHttpConnect;
std::remove_pointer_t<PFN_WinHttpOpenRequest> WinHttpOpenRequest;
std::remove_pointer_t<PFN_WinHttpSetTimeouts> WinHttpSetTimeouts;
std::remove_pointer_t<PFN_WinHttpSetCredentials> WinHttpSetCredentials;
std::remove_pointer_t<PFN_WinHttpCloseHandle> WinHttpCloseHandle;
std::remove_pointer_t<PFN_WinHttpSetOption> WinHttpSetOption;
std::remove_pointer_t<PFN_WinHttpAddRequestHeaders> WinHttpAddRequestHeaders;
std::remove_pointer_t<PFN_WinHttpSendRequest> WinHttpSendRequest;
std::remove_pointer_t<PFN_WinHttpReceiveResponse> WinHttpReceiveResponse;
std::remove_pointer_t<PFN_WinHttpQueryDataAvailable> WinHttpQueryDataAvailable;
std::remove_pointer_t<PFN_WinHttpReadData> WinHttpReadData;
std::remove_pointer_t<PFN_WinHttpQueryHeaders> WinHttpQueryHeaders;

// The environment variable naming a PEM file of trusted certificates used instead of the
// system's (the test CA of the local forum server).
inline constexpr const char* kCaBundleVariable = "VELTHORN_CA_BUNDLE";

// Number of handles open right now (for tests: every path closes what it opened).
std::size_t WinHttpOpenHandleCount();

// Sends every connection of the session's requests to the abstract Unix socket of that name
// (a server inside the program), whatever host their addresses name, so that no name is
// looked up and nothing reaches the network: a fuzz target binds a WinHttpOpen of its own in
// the bindings table that calls this on the session it opens. False for a handle that is no
// open session.
bool ConnectSessionToServerSocket(HINTERNET session, std::string abstractSocketName);

}  // namespace standin
#endif
