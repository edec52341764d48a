// Saves or loads the state of a watch of ENTRIES threads (ten reported posts each, as a page
// of a real forum holds) through the watcher's own state file, and prints the seconds it took,
// the file's size and the peak resident memory before and after, as JSON: the caller runs
// each step in a process of its own, so that each peak is the step's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "watch/state_store.h"

namespace {

// The process's peak resident memory so far (VmHWM: unlike getrusage's, it starts afresh with
// the program, not with the process that started it).
long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

velthorn::watch::WatchState StateOf(long entries) {
  velthorn::watch::WatchState state;
  for (long thread = 0; thread < entries; ++thread) {
    const std::string number = std::to_string(thread);
    velthorn::watch::ThreadEntry entry;
    entry.LastPage = thread % 200 + 1;
    entry.LastPageAddress = "http://forum" + std::to_string(thread % 50) + ".example/thread-" + number + "-" +
                            std::to_string(*entry.LastPage) + "-1.html";
    for (int post = 0; post < 10; ++post) entry.Reported.Add("post_" + number + "_" + std::to_string(post));
    state.emplace_hint(state.end(),
                       "http://forum" + std::to_string(thread % 50) + ".example/thread-" + number + "-1-1.html",
                       std::move(entry));
  }
  return state;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::string(argv[1]) != "save" && std::string(argv[1]) != "load")) {
    std::fprintf(stderr, "usage: watch_state_bench save|load ENTRIES FILE\n");
    return 2;
  }
  const bool save = std::string(argv[1]) == "save";
  const long entries = std::strtol(argv[2], nullptr, 10);
  velthorn::watch::StateStore store(argv[3]);
  velthorn::watch::WatchState state;
  velthorn::watch::WatchState onFile;  // a save starts from no file: its reading costs nothing
  if (save) state = StateOf(entries);
  const long before = PeakKilobytes();
  std::string problem;
  const auto start = std::chrono::steady_clock::now();
  if (store.Open(save ? onFile : state, std::chrono::seconds(10), problem) !=
      velthorn::watch::StateStore::Opening::Ready) {
    std::fprintf(stderr, "watch_state_bench: %s\n", problem.c_str());
    return 1;
  }
  if (save && !store.Save(state, problem)) {
    std::fprintf(stderr, "watch_state_bench: %s\n", problem.c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!save && static_cast<long>(state.size()) != entries) {
    std::fprintf(stderr, "watch_state_bench: read %zu entries, not %ld\n", state.size(), entries);
    return 1;
  }
  std::printf("{\"seconds\": %.4f, \"bytes\": %ju, \"peak_before_kb\": %ld, \"peak_after_kb\": %ld}\n", seconds,
              static_cast<std::uintmax_t>(std::filesystem::file_size(argv[3])), before, PeakKilobytes());
  return 0;
}
