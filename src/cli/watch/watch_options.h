// The command line of velthorn-cli watch: which threads, where the state lives, how often,
// in which format, whom to tell and how long each thread may take.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velthorn::cli::watch {

enum class OutputFormat { Table, Tsv, Json };

struct WatchOptions {
  std::optional<std::string> ConfigFile;  // UTF-8 name
  std::vector<std::string> Urls;          // first-page addresses, UTF-8, in thread order
  std::optional<int> Thread;              // the one thread picked, numbered from 1
  std::optional<std::string> StateFile;   // UTF-8 name
  std::optional<int> EverySeconds;
  OutputFormat Format = OutputFormat::Table;
  std::optional<std::string> NotifyCommand;
  int MaxTimeSeconds = 120;
};

inline constexpr int kShortestRoundSeconds = 10;

extern const char* const kWatchUsage;

enum class ParseOutcome { Run, Help, UsageError };

// Reads the arguments into `options`; on a usage error `problem` says what is wrong.
ParseOutcome ParseWatchOptions(const std::vector<std::string>& arguments, WatchOptions& options,
                               std::string& problem);

}  // namespace velthorn::cli::watch
