// The configuration is read as the window's start-up reads it, through the runtime: the
// program's own 配置.ini (else the user's configuration file) by the platform's INI reader, or
// the text of a file named instead, under the same sections and keys.
#include "watch/watched_threads.h"

#include <utility>

#include "http/request_address.h"
#include "runtime/configuration_file.h"
#include "runtime/configuration_keys.h"
#include "runtime/platform_runtime.h"
#include "runtime/whole_file.h"
#include "text/utf8.h"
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
WatchedThread ConfiguredThread(const Configuration& configuration, int number, const std::string& shownName) {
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
  thread.LayoutName = TextToUtf8(configuration.Value(keys.Section, keys.LayoutKey));
  return thread;
}

std::optional<std::vector<WatchedThread>> ConfiguredThreads(const std::optional<std::string>& configFile,
                                                            std::string& problem) {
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
  std::vector<WatchedThread> threads;
  bool anyAddress = false;
  for (int number = 1; number <= kConfiguredThreads; ++number) {
    threads.push_back(ConfiguredThread(configuration, number, shownName));
    anyAddress = anyAddress || !threads.back().Address.empty();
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

}  // namespace

std::optional<std::vector<WatchedThread>> ThreadsToWatch(const WatchOptions& options, std::string& problem) {
  std::vector<WatchedThread> threads;
  if (!options.Urls.empty()) {
    for (const std::string& url : options.Urls) {
      WatchedThread thread;
      thread.Number = static_cast<int>(threads.size()) + 1;
      thread.Address = TextFromUtf8(url);
      threads.push_back(std::move(thread));
    }
  } else {
    std::optional<std::vector<WatchedThread>> configured = ConfiguredThreads(options.ConfigFile, problem);
    if (!configured) return std::nullopt;
    threads = std::move(*configured);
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
  if (options.Thread) {
    WatchedThread picked = std::move(threads[static_cast<std::size_t>(*options.Thread) - 1]);
    threads.assign(1, std::move(picked));
  }
  return threads;
}

}  // namespace velthorn::watch
