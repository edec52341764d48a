// The configuration is read by the window's own start-up step over a window of our own, so
// that its file, sections and keys are always the window's; the step's downloads get no
// answer here, because each thread downloads its first page on its own thread.
#include "watch/watched_threads.h"

#include <map>
#include <utility>

#include "app/main_window.h"
#include "runtime/configuration_file.h"
#include "runtime/configuration_keys.h"
#include "runtime/platform_runtime.h"
#include "runtime/whole_file.h"
#include "http/request_address.h"
#include "text/utf8.h"
#include "winapi/profile/private_profile.h"

namespace velthorn::watch {

namespace {

// Keeps what the start-up step writes and the names it asks the configuration for; the
// values come from the text of a named file, or from the platform's own lookup.
class ConfigurationWindow final : public PlatformRuntimeOperations {
 public:
  explicit ConfigurationWindow(std::optional<Text> fileText) : fileText_(std::move(fileText)) {}

  struct Lookup {
    Text FileName;
    Text Section;
    Text Key;
  };
  std::vector<Lookup> Lookups;  // in the order asked: thread 1, then thread 2

  Text ReadIniValue(const Text& fileName, const Text& section, const Text& key) override {
    Lookups.push_back({fileName, section, key});
    if (fileText_) return profile::FindProfileValueInText(*fileText_, section, key);
    return PlatformRuntimeOperations::ReadIniValue(fileName, section, key);
  }
  ByteBuffer HttpGet(const Text&) override { return {}; }
  Text ReadControlText(ControlId control) override {
    const auto found = boxes_.find(control);
    return found == boxes_.end() ? Text() : found->second;
  }
  void WriteControlText(ControlId control, const Text& text) override { boxes_[control] = text; }
  void ListDeleteAllRows(ControlId) override {}
  int ListInsertRow(ControlId) override { return -1; }
  void ListSetCellText(ControlId, int, int, const Text&) override {}
  void ShowMessageBox(const Text&, int) override {}
  void ProcessPendingMessages() override {}

 private:
  std::optional<Text> fileText_;
  std::map<ControlId, Text> boxes_;
};

std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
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
  ConfigurationWindow window(text);
  {
    ScopedWindowOperations installed(window);
    OnMainWindowCreated();
  }
  const ControlId addressBoxes[] = {ControlId::编辑框1, ControlId::编辑框2};
  if (window.Lookups.size() < std::size(addressBoxes)) window.Lookups.resize(std::size(addressBoxes));
  const std::filesystem::path defaultFile = PlatformConfigurationFileToRead(window.Lookups.front().FileName);
  const std::string shownName = configFile ? *configFile : Utf8Name(defaultFile);

  std::vector<WatchedThread> threads;
  bool anyAddress = false;
  for (std::size_t index = 0; index < std::size(addressBoxes); ++index) {
    WatchedThread thread;
    thread.Number = static_cast<int>(index) + 1;
    thread.Address = window.ReadControlText(addressBoxes[index]);
    const auto& lookup = window.Lookups[index];
    if (thread.Address.empty()) {
      thread.Problem = "the configuration " + shownName + " has no " + TextToUtf8(lookup.Key) + " in section [" +
                       TextToUtf8(lookup.Section) + "]";
    } else if (const std::optional<std::string> wrong = AddressProblem(TextToUtf8(thread.Address))) {
      // The window's start-up download guesses http:// where it is missing, but none of the
      // requests after it could take the address: the thread is not asked for at all.
      thread.Problem = "the configuration " + shownName + ": " + TextToUtf8(lookup.Key) + " in section [" +
                       TextToUtf8(lookup.Section) + "]: " + *wrong;
    }
    anyAddress = anyAddress || !thread.Address.empty();
    threads.push_back(std::move(thread));
  }
  // The layout of each thread, beside its address: 布局1 in [帖子1], 布局2 in [帖子2] (the window
  // reads no such key).
  for (std::size_t index = 0; index < threads.size(); ++index) {
    const auto lookup = window.Lookups[index];
    if (lookup.Section.empty()) continue;
    const Text key = ConfiguredThreadKeys(threads[index].Number).LayoutKey;
    threads[index].LayoutName = TextToUtf8(window.ReadIniValue(lookup.FileName, lookup.Section, key));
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
  if (options.Thread) {
    WatchedThread picked = std::move(threads[static_cast<std::size_t>(*options.Thread) - 1]);
    threads.assign(1, std::move(picked));
  }
  return threads;
}

}  // namespace velthorn::watch
