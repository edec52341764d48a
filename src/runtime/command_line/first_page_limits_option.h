// --first-page-limits CONNECT,RECEIVE,TOTAL of velthorn and velthorn-cli watch: shorter time
// limits, in milliseconds, for the plain GET of each thread's first page (to connect, without
// receiving anything, in all), so that a test of the whole program sees them pass in seconds.
// A limit is never made longer than the platform's.
#pragma once

#include <CLI/CLI.hpp>

#include "runtime/http_get_limits.h"

namespace velthorn {

// Adds the option; `limits` receives the shortened limits once the command line is parsed.
void AddFirstPageLimitsOption(CLI::App& app, HttpGetLimits& limits);

}  // namespace velthorn
