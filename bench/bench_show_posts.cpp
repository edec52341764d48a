// Times ShowPosts from page bytes to list rows, with a list double that only keeps the rows
// (no window, no call log), and prints the best of a few runs in seconds, the rows, and how
// many searches of the post pattern over the page the RegExp class handed to its linear
// engine.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/regexp_matcher.h"
#include "page_file.h"
#include "regex/show_posts.h"
#include "seams/window_operations.h"
#include "text/text_operations.h"
#include "winapi/com/ansi_string.h"

namespace {

class ListOnlyWindow final : public velthorn::WindowOperations {
 public:
  std::vector<std::vector<velthorn::Text>> Rows;

  velthorn::Text ReadControlText(velthorn::ControlId) override { return {}; }
  void WriteControlText(velthorn::ControlId, const velthorn::Text&) override {}
  void ListDeleteAllRows(velthorn::ControlId) override { Rows.clear(); }
  int ListInsertRow(velthorn::ControlId) override {
    Rows.emplace_back(4);
    return static_cast<int>(Rows.size()) - 1;
  }
  void ListSetCellText(velthorn::ControlId, int row, int column, const velthorn::Text& text) override {
    Rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
  }
  void ShowMessageBox(const velthorn::Text&, int) override {}
  velthorn::Text ProgramDirectory() override { return {}; }
  velthorn::Text ReadIniValue(const velthorn::Text&, const velthorn::Text&, const velthorn::Text&) override {
    return {};
  }
  velthorn::DateTime CurrentDateTime() override { return {}; }
  velthorn::ByteBuffer HttpGet(const velthorn::Text&) override { return {}; }
  void ProcessPendingMessages() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: bench_show_posts PAGE RUNS\n", stderr);
    return 2;
  }
  const std::string page = bench::ReadPageFile(argv[1]);
  const int runs = std::stoi(argv[2]);
  double best = 1e9;
  std::size_t rows = 0;
  for (int run = 0; run < runs; ++run) {
    ListOnlyWindow window;
    velthorn::ScopedWindowOperations installed(window);
    const auto start = std::chrono::steady_clock::now();
    velthorn::ShowPosts(page);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    rows = window.Rows.size();
  }
  // "#引号" stands for a double quote in the stored pattern.
  const velthorn::Text pattern = velthorn::TextReplace(velthorn::PostPattern(), "#\xD2\xFD\xBA\xC5", "\"", 1, -1, true);
  std::u16string failure;
  const auto results = engine::FindMatches(com::StringFromAnsi(pattern), {.IgnoreCase = true, .Global = true},
                                        com::SharedStringFromAnsi(page), failure);
  std::printf("%.4f %zu %zu\n", best, rows, results ? results->LinearSearches : std::size_t{0});
  return 0;
}
