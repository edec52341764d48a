// The watched threads are shaped through the server's /watch/set page, asked for with the
// tool's own WebRequest on both platforms.
#include "watch/watch_fixture.h"

#ifdef _WIN32
#include <process.h>
// The Windows runtime spells the call with an underscore, so this lets FreshPath use one name on
// both platforms.
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "http/web_request.h"

void WatchFixture::SetThread(int id, const std::string& settings) {
  const std::string answer = velthorn::WebRequest(server_.HttpUrl("/watch/set/" + std::to_string(id) + "?" + settings));
  // A failed ASSERT leaves only this helper, not the calling test, which goes on with the failure
  // recorded.
  ASSERT_EQ(answer, "ok") << settings;
}

int WatchFixture::Requests(int id) {
  const std::string answer = velthorn::WebRequest(server_.HttpUrl("/watch/requests/" + std::to_string(id)));
  // An empty answer becomes -1, so it can't pass for a count of 0; any other answer must start
  // with a number, or stoi throws.
  return answer.empty() ? -1 : std::stoi(answer);
}

std::string WatchFixture::ThreadUrl(int id) const { return PageUrl(id, 1); }

std::string WatchFixture::PageUrl(int id, int page) const {
  return server_.HttpUrl("/watch/thread-" + std::to_string(id) + "-" + std::to_string(page) + ".html");
}

std::string WatchFixture::FreshPath(const std::string& name) const {
  // The process id keeps test processes running side by side out of each other's files. Within one
  // process, the same name gives the same path again, emptied.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("velthorn_watch_" + std::to_string(getpid()) + "_" + name)).string();
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  freshPaths_.push_back(path);
  return path;
}

void WatchFixture::TearDown() {
  for (const std::string& path : freshPaths_) {
    // The error_code overloads keep a path that was never created, or can't be removed, from
    // throwing during teardown.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::remove(path + ".lock", ignored);
  }
}

std::string PostLine(int number, int id, int page, int index) {
  static const char* const kPosters[] = {"林清远", "苏婉晴", "陈子墨", "王思源", "赵雨桐"};
  char time[32];
  // The remainders keep day, minute and second in range. For thread 303, page 1, index 0 the time
  // is 2024-05-02 10:00:03, and the poster is entry 304 % 5 = 4, the last.
  std::snprintf(time, sizeof time, "2024-05-%02d 10:%02d:%02d", page % 28 + 1, index % 60, id % 60);
  return std::to_string(number) + "\t第" + std::to_string(page) + "页第" + std::to_string(index + 1) + "楼\t" +
         kPosters[(id + page + index) % 5] + "\t进度 " + std::to_string(page) + "." + std::to_string(index) + "\t" +
         time + "\tpost_" + std::to_string(id) + "_" + std::to_string(page) + "_" + std::to_string(index) + "\t" +
         std::to_string(page) + "\t" + velthorn::testing::TestServer::Shared().HttpUrl(
                                            "/watch/thread-" + std::to_string(id) + "-" + std::to_string(page) + ".html") +
         "\n";
}

namespace {

// Where a thread, by number or name, was given.
std::size_t PlaceOf(const nlohmann::json& thread, const std::vector<std::string>& names) {
  if (thread.is_number()) return thread.get<std::size_t>();
  const std::string name = thread.is_string() ? thread.get<std::string>() : thread.dump();
  // Places in `names` count from 0; a name that isn't listed gets names.size() and so sorts after
  // the listed ones.
  return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

}  // namespace

nlohmann::json InGivenOrder(nlohmann::json report, const std::vector<std::string>& names) {
  if (!report.is_object() || !report["threads"].is_array()) return report;
  std::vector<nlohmann::json> threads(report["threads"].begin(), report["threads"].end());
  // Stable, so threads of equal place stay in the order they were printed.
  std::stable_sort(threads.begin(), threads.end(), [&](const nlohmann::json& a, const nlohmann::json& b) {
    return PlaceOf(a["thread"], names) < PlaceOf(b["thread"], names);
  });
  report["threads"] = threads;
  return report;
}

std::string InGivenOrder(const std::string& tsv, const std::vector<std::string>& names) {
  std::vector<std::string> lines = Lines(tsv);
  // A first field of digits alone becomes a JSON number and other text a JSON string, the two
  // forms PlaceOf tells apart.
  const auto place = [&](const std::string& line) {
    const std::string first = line.substr(0, line.find('\t'));
    const bool number = !first.empty() && first.find_first_not_of("0123456789") == std::string::npos;
    return number ? nlohmann::json(std::stoul(first)) : nlohmann::json(first);
  };
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    return PlaceOf(place(a), names) < PlaceOf(place(b), names);
  });
  std::string sorted;
  for (const std::string& line : lines) sorted += line + "\n";
  return sorted;
}

std::string FileContent(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that can't be opened leaves the stream failed, so the first iterator already equals the
  // end.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

nlohmann::json StateEntry(const std::string& stateFile, const std::string& address) {
  // With exceptions off, empty or broken text parses to a discarded value, which is no object and
  // so ends in null below.
  const nlohmann::json state = nlohmann::json::parse(FileContent(stateFile), nullptr, false);
  if (!state.is_object() || !state["threads"].contains(address)) return nullptr;
  return state["threads"][address];
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // A final line break adds no empty line, while blank lines in between are kept.
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Floors(const std::string& tsv) {
  std::vector<std::string> floors;
  for (const std::string& line : Lines(tsv)) {
    const std::size_t first = line.find('\t');
    // In "1\tA\t..." the tabs are at 1 and 3, so one character is taken from 2. Without a second
    // tab, the rest of the line is taken.
    floors.push_back(line.substr(first + 1, line.find('\t', first + 1) - first - 1));
  }
  return floors;
}

std::vector<std::string> FloorRange(int from, int to) {
  static const char* const kNamed[] = {"楼主", "沙发", "板凳", "地板"};
  std::vector<std::string> floors;
  // `from` must be at least 1, as floor 1 reads entry 0. A range of 3 to 5 gives 板凳, 地板, 5#.
  for (int floor = from; floor <= to; ++floor) floors.push_back(floor <= 4 ? kNamed[floor - 1] : std::to_string(floor) + "#");
  return floors;
}
