// watch's options of how it asks the forums: the least delay between requests to one forum,
// the user agent, extra header lines and the proxy, whose password never comes from the
// arguments alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/command_line/command_line.h"
#include "watch/watch_options.h"

namespace velthorn::cli {

// What the command line gives before it is checked and read into the options.
struct PoliteOptions {
  std::vector<std::string> Headers;
  std::string HeadersFile;
  std::string ProxyPasswordFile;
};

void AddPoliteOptions(CLI::App& app, watch::WatchOptions& options, PoliteOptions& polite);

// Checks them, reads their files and the environment's proxies into `options`; none, or the
// exit status (the problem told).
std::optional<int> TakePoliteOptions(CommandLine& commandLine, const PoliteOptions& polite,
                                     watch::WatchOptions& options);

}  // namespace velthorn::cli
