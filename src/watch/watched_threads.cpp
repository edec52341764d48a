// The configuration is read as the window's start-up reads it, through the runtime: the
// program's own 配置.ini (else the user's configuration file) by the platform's INI reader, or
// the text of a file named instead, under the same sections and keys.
#include "watch/watched_threads.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "http/request_address.h"
#include "runtime/configuration_file.h"
#include "runtime/configuration_keys.h"
#include "runtime/platform_runtime.h"
#include "runtime/whole_file.h"
#include "runtime/user_configuration.h"
#include "text/utf8.h"
#include "watch/watch_list.h"
#include "winapi/profile/private_profile.h"

namespace velthorn::watch {

namespace {

// The two threads the window has, in its order.
constexpr int kConfiguredThreads = 2;

// Where the values come from: the text of the file named with --config, else the program's
// own 配置.ini as the platform reads it for the window.
class Configuration {
 public:
  explicit Configuration(std::optional<Text> namedFileText)
      : namedFileText_(std::move(namedFileText)),
        programFile_(ProgramConfigurationFileName(PlatformProgramDirectory())) {}

  Text Value(const Text& section, const Text& key) const {
    if (namedFileText_) return profile::FindProfileValueInText(*namedFileText_, section, key);
    return PlatformReadIniValue(programFile_, section, key);
  }
  // The program's own file as the platform reads it (the user's configuration file when the
  // program has none beside it).
  std::filesystem::path ProgramFileRead() const { return PlatformConfigurationFileToRead(programFile_); }

 private:
  std::optional<Text> namedFileText_;
  Text programFile_;
};

std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// Thread `number` as the configuration gives it, with what keeps it from being asked for.
WatchedThread ConfiguredThread(const Configuration& configuration, int number, const std::string& shownName,
                               const std::filesystem::path& folder) {
  const ThreadConfigurationKeys keys = ConfiguredThreadKeys(number);
  WatchedThread thread;
  thread.Number = number;
  thread.Address = configuration.Value(keys.Section, keys.AddressKey);
  const std::string where = TextToUtf8(keys.AddressKey) + " in section [" + TextToUtf8(keys.Section) + "]";
  if (thread.Address.empty()) {
    thread.Problem = "the configuration " + shownName + " has no " + where;
  } else if (const std::optional<std::string> wrong = AddressProblem(TextToUtf8(thread.Address))) {
    // The window's start-up download guesses http:// where it is missing, but none of the
    // requests after it could take the address: the thread is not asked for at all.
    thread.Problem = "the configuration " + shownName + ": " + where + ": " + *wrong;
  }
  // Its layout, beside its address (the window reads no such key).
  thread.LayoutName = LayoutFromFolder(TextToUtf8(configuration.Value(keys.Section, keys.LayoutKey)), folder);
  return thread;
}

std::optional<std::vector<WatchedThread>> ConfiguredThreads(const std::optional<std::string>& configFile,
                                                            std::string& problem, std::string& note) {
  std::optional<Text> text;
  if (configFile) {
    std::string reason;
    text = ReadConfigurationText(PathFromUtf8(*configFile), reason);
    if (!text) {
      problem = "cannot read " + *configFile + ": " + reason;
      return std::nullopt;
    }
  }
  const Configuration configuration(text);
  const std::filesystem::path defaultFile = configuration.ProgramFileRead();
  const std::string shownName = configFile ? *configFile : Utf8Name(defaultFile);
  const std::filesystem::path folder = (configFile ? PathFromUtf8(*configFile) : defaultFile).parent_path();
  std::vector<WatchedThread> threads;
  bool anyAddress = false;
  for (int number = 1; number <= kConfiguredThreads; ++number) {
    threads.push_back(ConfiguredThread(configuration, number, shownName, folder));
    anyAddress = anyAddress || !threads.back().Address.empty();
  }
  // The file holds the window's two threads; a third one there is not lost without a word.
  const ThreadConfigurationKeys beyond = ConfiguredThreadKeys(kConfiguredThreads + 1);
  if (!configuration.Value(beyond.Section, beyond.AddressKey).empty()) {
    note = "the configuration " + shownName + " holds the window's two threads: [" + TextToUtf8(beyond.Section) +
           "] and the others after it are not watched; name more threads in a watch list (--watch-list)";
  }
  // Nothing came back from the default file: one that cannot be read or decoded is said so,
  // as a named one is.
  std::string reason;
  if (!configFile && !anyAddress && !ReadConfigurationText(defaultFile, reason)) {
    problem = "cannot read " + shownName + ": " + reason;
    return std::nullopt;
  }
  return threads;
}

// The threads of a watch list, each with its own keys.
std::optional<std::vector<WatchedThread>> ListedThreads(const std::string& file, const WatchOptions& options,
                                                        std::string& problem) {
  WholeFile bytes;
  std::string reason;
  if (!bytes.Read(PathFromUtf8(file), kMaxConfigurationBytes, reason)) {
    problem = "cannot read the watch list " + file + ": " + reason;
    return std::nullopt;
  }
  const std::optional<std::vector<WatchListThread>> listed =
      ParseWatchList(bytes.Bytes(), file, PathFromUtf8(file).parent_path(), problem);
  if (!listed) return std::nullopt;
  if (listed->empty()) {
    problem = "the watch list " + file + " names no thread";
    return std::nullopt;
  }
  std::vector<WatchedThread> threads;
  for (const WatchListThread& entry : *listed) {
    WatchedThread& thread = threads.emplace_back();
    thread.Number = static_cast<int>(threads.size());
    thread.Name = entry.Name;
    thread.Address = TextFromUtf8(entry.Url);
    thread.OwnLayout = entry.Layout.has_value();
    thread.LayoutName = entry.Layout.value_or("");
    thread.CookiesFile = entry.CookiesFile;
    thread.Authors = entry.Authors;
    thread.GrepPattern = entry.Grep;
    thread.EverySeconds = entry.EverySeconds;
    if (entry.DelaySeconds) {
      thread.Route.Delay = std::chrono::milliseconds(static_cast<long long>(*entry.DelaySeconds * 1000));
    }
    thread.Route.UserAgent = entry.UserAgent;
    // Its own proxy, its password in the list or the environment's; no_proxy still counts.
    if (entry.Proxy) {
      ProxySettings own;
      own.Given = *entry.Proxy;
      own.GivenPassword = ProxyHoldsPassword(*entry.Proxy) ? std::nullopt : options.Proxies.GivenPassword;
      own.NoProxy = options.Proxies.NoProxy;
      thread.Route.Proxy = ProxyFor(own, entry.Url);
    }
  }
  return threads;
}

// The watch list to read: the one named, else the default one unless threads were given
// otherwise; empty: none.
std::string WatchListToRead(const WatchOptions& options) {
  if (options.WatchList) return *options.WatchList;
  if (!options.Urls.empty() || options.ConfigFile) return {};
  return DefaultWatchList();
}

}  // namespace

std::string ThreadLabel(int number, const std::string& name) { return name.empty() ? std::to_string(number) : name; }

std::string DefaultWatchListPath() {
#ifdef _WIN32
  const std::filesystem::path file = PathFromUtf8(TextToUtf8(PlatformProgramDirectory())) / "watch.ini";
#else
  const std::filesystem::path user = UserConfigurationFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (user.empty()) return {};
  const std::filesystem::path file = user.parent_path() / "watch.ini";
#endif
  return Utf8Name(file);
}

std::string DefaultWatchList() {
  const std::string file = DefaultWatchListPath();
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(PathFromUtf8(file), error)) return {};
  return file;
}

std::optional<std::vector<WatchedThread>> ThreadsToWatch(const WatchOptions& options, std::string& problem,
                                                         std::string& note) {
  std::vector<WatchedThread> threads;
  if (const std::string list = WatchListToRead(options); !list.empty()) {
    std::optional<std::vector<WatchedThread>> listed = ListedThreads(list, options, problem);
    if (!listed) return std::nullopt;
    threads = std::move(*listed);
  } else if (!options.Urls.empty()) {
    for (const std::string& url : options.Urls) {
      WatchedThread thread;
      thread.Number = static_cast<int>(threads.size()) + 1;
      thread.Address = TextFromUtf8(url);
      threads.push_back(std::move(thread));
    }
  } else {
    std::optional<std::vector<WatchedThread>> configured = ConfiguredThreads(options.ConfigFile, problem, note);
    if (!configured) return std::nullopt;
    threads = std::move(*configured);
    // A file of one thread watches that one, and the run ends as that thread's round does.
    if (threads[1].Address.empty() && !threads[0].Address.empty() && options.Thread.value_or(1) != 2) {
      threads.pop_back();
    }
  }
  // A password given apart goes to the addresses that name a user without one: in memory
  // only, never shown (ShownAddress) nor kept (KeptAddressOf).
  if (options.Password) {
    for (WatchedThread& thread : threads) {
      const std::string address = TextToUtf8(thread.Address);
      const std::optional<AddressUser> user = UserOf(address);
      if (user && !user->Password) thread.Address = TextFromUtf8(AddressWithPassword(address, *options.Password));
    }
  }
  if (options.ThreadName) {
    const auto named = std::find_if(threads.begin(), threads.end(),
                                    [&](const WatchedThread& thread) { return thread.Name == *options.ThreadName; });
    if (named == threads.end()) {
      problem = "the watch list names no thread [" + *options.ThreadName + "]";
      return std::nullopt;
    }
    WatchedThread picked = std::move(*named);
    threads.assign(1, std::move(picked));
  }
  if (options.Thread && *options.Thread > static_cast<int>(threads.size())) {
    problem = "no thread " + std::to_string(*options.Thread) + " (there are " + std::to_string(threads.size()) + ")";
    return std::nullopt;
  }
  if (options.Thread) {
    WatchedThread picked = std::move(threads[static_cast<std::size_t>(*options.Thread) - 1]);
    threads.assign(1, std::move(picked));
  }
  return threads;
}

}  // namespace velthorn::watch
