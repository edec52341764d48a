// velthorn-cli threads: the watch list managed from the command line. `threads` lists it,
// `add` and `remove` change it a section at a time, keeping every other line and comment and
// replacing the file as the state is replaced, and `test` shows what a round of one thread
// would print, nothing saved.
#include "cli/commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "cli/watch_arguments.h"
#include "runtime/command_line/command_line.h"
#include "runtime/configuration_file.h"
#include "runtime/whole_file.h"
#include "text/utf8.h"
#include "watch/file_replacement.h"
#include "watch/run_watch.h"
#include "watch/shown_address.h"
#include "watch/state_document.h"
#include "watch/watch_list.h"
#include "watch/watched_threads.h"

namespace velthorn::cli {

namespace {

// Lists, extends, shortens and tries out a watch list file. The dispatcher at the end picks a
// subcommand by the first argument and hands on the rest; whatever it does not know goes to the
// listing. Adding and removing share one path: read the text, let a callback rewrite it in memory,
// and replace the file if the callback gave a result. Problems are told on standard error where
// they are found and travel up as exit statuses, 2 for unusable input and 1 for a list that could
// not be written.
constexpr const char* kListHelp =
    "the watch list (default: $XDG_CONFIG_HOME/velthorn/watch.ini, by default ~/.config/velthorn/watch.ini; on "
    "Windows watch.ini beside velthorn-cli)";

// The list's text; a missing file is an empty list when `missingIsEmpty`. False once told.
bool ReadList(const std::string& program, const std::string& file, bool missingIsEmpty, std::string& text) {
  WholeFile bytes;
  std::string reason;
  if (bytes.Read(PathFromUtf8(file), kMaxConfigurationBytes, reason)) {
    text = bytes.Bytes();
    return true;
  }
  // `text` stays as the caller passed it, which is empty in both callers here. A file that exists
  // but cannot be read is still an error: taken as empty, it would be replaced by a list of the
  // one thread being added.
  if (missingIsEmpty && bytes.Missing()) return true;
  std::fprintf(stderr, "%s: cannot read the watch list %s: %s\n", program.c_str(), file.c_str(), reason.c_str());
  return false;
}

// Hands `status` back, so that a caller can tell the problem and return in one statement.
int Tell(const std::string& program, const std::string& problem, int status) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
  return status;
}

// The state's entries, when a state file is given and can be read.
std::optional<watch::WatchState> ReadState(const std::string& program, const std::string& file) {
  WholeFile bytes;
  std::string reason;
  watch::WatchState state;
  if (!bytes.Read(PathFromUtf8(file), std::size_t{1} << 30, reason)) {
    // A state file that does not exist yet gives an empty state, so the listing shows each thread
    // as not watched yet. nullopt is kept for a failure that has already been told.
    if (bytes.Missing()) return state;
    Tell(program, "cannot read the state file " + file + ": " + reason, 2);
    return std::nullopt;
  }
  // The reader returns its problem as text; an empty one means that `state` has been filled.
  if (const std::string problem = watch::ReadStateDocument(bytes.Bytes(), state); !problem.empty()) {
    Tell(program, "the state file " + file + ": " + problem, 2);
    return std::nullopt;
  }
  return state;
}

// Prints name, tab and address for each thread, with a third column when --state is given. List
// and state are both read in full before the first row goes out, so an unreadable one leaves
// standard output without rows.
int ListThreads(const Arguments& arguments) {
  CommandLine commandLine("velthorn-cli threads", "Lists the threads of the watch list, a name and an address a line.",
                          "Exit status: 0 listed, 2 usage error or unreadable input.");
  std::string file = watch::DefaultWatchListPath();
  std::string stateFile;
  commandLine.Options().add_option("--watch-list", file, kListHelp)->type_name("FILE");
  commandLine.Options()
      .add_option("--state", stateFile, "a watch's state file: each thread's last round, the last page it read")
      ->type_name("FILE");
  if (std::optional<int> status = commandLine.Parse(arguments)) return *status;
  const std::string& program = commandLine.Program();
  std::string text;
  if (!ReadList(program, file, true, text)) return 2;
  std::string problem;
  const auto threads = watch::ParseWatchList(text, file, PathFromUtf8(file).parent_path(), problem);
  if (!threads) return Tell(program, problem, 2);
  std::optional<watch::WatchState> state;
  // The state is read when a file was named. ReadState has told the reason by the time it returns
  // nullopt, so just the status is left to give.
  if (!stateFile.empty() && !(state = ReadState(program, stateFile))) return 2;
  for (const watch::WatchListThread& thread : *threads) {
    std::string line = thread.Name + "\t" + thread.Url;
    if (state) {
      // Entries are found by the address in the form KeptAddressOf gives it; the thread's name
      // plays no part in the match.
      const auto entry = state->find(watch::KeptAddressOf(TextFromUtf8(thread.Url)));
      // With FailedRounds at 2 the row ends in "last read ADDRESS, failed in the last 2 rounds",
      // with 1 in "1 round", and with 0 the failure is left out.
      line += entry == state->end() ? "\tnot watched yet"
                                    : "\tlast read " + entry->second.LastPageAddress +
                                          (entry->second.FailedRounds > 0
                                               ? ", failed in the last " + std::to_string(entry->second.FailedRounds) +
                                                     (entry->second.FailedRounds == 1 ? " round" : " rounds")
                                               : "");
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}

// The list replaced by what `change` makes of its text.
template <typename Change>
int ChangeList(const std::string& program, const std::string& file, bool missingIsEmpty, Change change) {
  std::string text;
  if (!ReadList(program, file, missingIsEmpty, text)) return 2;
  std::string problem;
  // `change` returns the whole new text, or nullopt with the reason in `problem`; then the
  // function ends before anything on disk is touched.
  const std::optional<std::string> changed = change(text, problem);
  if (!changed) return Tell(program, problem, 2);
  const std::filesystem::path path = PathFromUtf8(file);
  std::error_code ignored;
  // A bare name such as watch.ini has no folder to make. An error here is dropped because a
  // missing folder makes the replacement below fail, and that failure is told.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  if (!watch::ReplaceWholeFile(path, *changed, problem, watch::NewFileReaders::AsTheUmaskSays)) {
    return Tell(program, "cannot write the watch list " + file + ": " + problem, 1);
  }
  return 0;
}

// A missing list counts as empty, so the first add creates the file and its folder. The name is
// not checked here: WithThreadAdded sees the list's text and refuses by returning nullopt, which
// ends in status 2.
int AddThread(const Arguments& arguments) {
  CommandLine commandLine("velthorn-cli threads add", "Adds a thread at the end of the watch list.",
                          "Exit status: 0 added, 1 the file could not be written, 2 usage error, a name the list "
                          "holds, or an unreadable list.");
  std::string file = watch::DefaultWatchListPath();
  std::string name;
  std::string url;
  std::optional<std::string> layout;
  CLI::App& app = commandLine.Options();
  app.add_option("name", name, "the thread's name, as the output names it")->type_name("NAME")->required();
  app.add_option("url", url, "its first page's address, with -1 where the page number stands")
      ->type_name("URL")
      ->required();
  app.add_option("--layout", layout, "how its pages are read: a built-in layout or a layout file")->type_name("NAME|FILE");
  app.add_option("--watch-list", file, kListHelp)->type_name("FILE");
  if (std::optional<int> status = commandLine.Parse(arguments)) return *status;
  return ChangeList(commandLine.Program(), file, true, [&](const std::string& text, std::string& problem) {
    return watch::WithThreadAdded(text, file, name, url, layout, problem);
  });
}

// Passes false for `missingIsEmpty`: without a file there is nothing to remove, so a missing list
// is told as unreadable and no file is created.
int RemoveThread(const Arguments& arguments) {
  CommandLine commandLine("velthorn-cli threads remove", "Removes a thread from the watch list.",
                          "Exit status: 0 removed, 1 the file could not be written, 2 usage error, no such thread, "
                          "or an unreadable list.");
  std::string file = watch::DefaultWatchListPath();
  std::string name;
  commandLine.Options().add_option("name", name, "the thread's name")->type_name("NAME")->required();
  commandLine.Options().add_option("--watch-list", file, kListHelp)->type_name("FILE");
  if (std::optional<int> status = commandLine.Parse(arguments)) return *status;
  return ChangeList(commandLine.Program(), file, false, [&](const std::string& text, std::string& problem) {
    return watch::WithoutThread(text, file, name, problem);
  });
}

// A watch of that thread alone, with --dry-run: every option of watch's but --url and --config.
int TestThread(const Arguments& arguments) {
  // The name has to come first, so a leading dash means that an option stands in its place. Help
  // asked for there prints this command's own usage; in "test NAME --help" the option goes on to
  // watch's parser.
  if (arguments.empty() || arguments[0].starts_with("-")) {
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
      std::printf("usage: velthorn-cli threads test NAME [watch's options]\n"
                  "  Prints what a round of the watch list's thread NAME would print, as watch --dry-run: nothing is "
                  "saved.\n");
      return 0;
    }
    return TellUsageError("velthorn-cli threads test", "the name of a thread is needed");
  }
  Arguments watchArguments(arguments.begin() + 1, arguments.end());
  // Added before parsing, so that the parser's own check refuses --every beside it.
  watchArguments.push_back("--dry-run");
  const bool listNamed = std::any_of(watchArguments.begin(), watchArguments.end(), [](const std::string& argument) {
    return argument == "--watch-list" || argument.starts_with("--watch-list=");
  });
  // Naming the default list outright also shuts out --url and --config, which the parser refuses
  // beside --watch-list; the name is thus looked for in a list.
  if (!listNamed) watchArguments.insert(watchArguments.end(), {"--watch-list", watch::DefaultWatchListPath()});
  watch::WatchOptions options;
  if (const std::optional<int> status = ParseWatchArguments(watchArguments, options)) return *status;
  // Set after parsing because watch's arguments have no place for a name; there a thread is picked
  // by its number.
  options.ThreadName = arguments[0];
  return watch::RunWatch(options);
}

}  // namespace

int RunThreadsCommand(const Arguments& arguments) {
  if (!arguments.empty() && arguments[0] == "add") return AddThread(Arguments(arguments.begin() + 1, arguments.end()));
  if (!arguments.empty() && arguments[0] == "remove") {
    return RemoveThread(Arguments(arguments.begin() + 1, arguments.end()));
  }
  if (!arguments.empty() && arguments[0] == "test") return TestThread(Arguments(arguments.begin() + 1, arguments.end()));
  return ListThreads(arguments);
}

}  // namespace velthorn::cli
