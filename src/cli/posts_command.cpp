// velthorn-cli posts FILE|-: the posts of a saved thread page, one tab-separated UTF-8 row
// each, through the same ShowPosts as the window. Rows are written out while ShowPosts fills
// the list, in large pieces, and none is kept.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line/command_line.h"
#include "app/runtime/platform_runtime.h"
#include "cli/commands.h"
#include "cli/console/console_window.h"
#include "cli/input_file.h"
#include "http/saved_page.h"
#include "http/web_request.h"
#include "regex/show_posts.h"
#include "text/utf8.h"
#include "watch/tab_separated.h"

namespace velthorn::cli {

namespace {

constexpr std::size_t kListColumns = 4;
// Rows gather in UTF-8 until this many bytes, then go out in one write.
constexpr std::size_t kPieceBytes = 1 << 18;

// The window operations of the command: the list is written to standard output as it fills,
// a message box is its text on standard error. A cell is made UTF-8 and escaped once, as it
// arrives: from the engine's units where ShowPosts passes them, else from its text.
class StreamedList final : public PlatformRuntimeOperations {
 public:
  ~StreamedList() override { Flush(); }

  Text ReadControlText(ControlId) override { return {}; }
  void WriteControlText(ControlId, const Text&) override {}
  void ListDeleteAllRows(ControlId) override {}
  int ListInsertRow(ControlId) override {
    EndRow();
    cells_.resize(kListColumns);
    for (std::string& cell : cells_) cell.clear();
    rowOpen_ = true;
    return rows_++;
  }
  void ListSetCellText(ControlId, int row, int column, const Text& text) override {
    if (std::string* cell = Cell(row, column)) watch::AppendTabSeparatedCell(*cell, TextToUtf8(text));
  }
  void ListSetCellUnits(ControlId, int row, int column, std::u16string_view units) override {
    if (std::string* cell = Cell(row, column)) watch::AppendTabSeparatedUnits(*cell, units);
  }
  void ShowMessageBox(const Text& text, int style) override { console_.ShowMessageBox(text, style); }
  void ProcessPendingMessages() override {}

  // Writes out what is left.
  void Flush() {
    EndRow();
    if (out_.empty()) return;
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

 private:
  // The emptied cell of the row that was inserted last, the one ShowPosts fills; null for
  // any other.
  std::string* Cell(int row, int column) {
    if (!rowOpen_ || row != rows_ - 1 || column < 0) return nullptr;
    if (static_cast<std::size_t>(column) >= cells_.size()) cells_.resize(static_cast<std::size_t>(column) + 1);
    std::string& cell = cells_[static_cast<std::size_t>(column)];
    cell.clear();
    return &cell;
  }

  void EndRow() {
    if (!rowOpen_) return;
    rowOpen_ = false;
    for (std::size_t column = 0; column < cells_.size(); ++column) {
      if (column > 0) out_ += '\t';
      out_ += cells_[column];
    }
    out_ += '\n';
    if (out_.size() >= kPieceBytes) Flush();
  }

  ConsoleWindow console_;
  std::vector<std::string> cells_;  // each kept with its room from row to row
  bool rowOpen_ = false;
  int rows_ = 0;
  std::string out_;
};

}  // namespace

int RunPostsCommand(const Arguments& arguments) {
  CommandLine commandLine(
      "velthorn-cli posts",
      "Lists the posts of a saved thread page (bytes as served, code page 936; the text ends at the first zero "
      "byte, as the window's does), one line per post: the four fields in UTF-8, separated by tabs; a tab, line "
      "break or backslash inside a field is written as \\t, \\n, \\r or \\\\. At most 256 MiB are read.",
      "Exit status: 0 posts listed, 1 no post found (the window's message on standard error), 2 usage or input "
      "error.");
  CLI::App& app = commandLine.Options();
  std::string file;
  app.add_option("file", file, "the saved page; - reads standard input")->type_name("FILE|-")->required();
  if (std::optional<int> status = commandLine.Parse(arguments)) return *status;

  // At most what the window's fetch takes as a page.
  WholeFile page;
  std::string error;
  if (!ReadInput(file, kMaxResponseBodyBytes, page, error)) {
    std::fprintf(stderr, "velthorn-cli posts: cannot read '%s': %s\n", file.c_str(), error.c_str());
    return 2;
  }
  // Decoded by the charset the page declares, as a fetched page is; its text ends at the first
  // zero byte, as the window's page text does.
  std::string_view text = page.Bytes();
  Text recoded;
  if (DecodeSavedPage(text, std::nullopt, recoded) == SavedPageDecoding::Recoded) text = recoded;
  text = text.substr(0, text.find('\0'));

  StreamedList list;
  ScopedWindowOperations installed(list);
  const bool listed = ShowPosts(text) > 0;
  list.Flush();
  return listed ? 0 : 1;
}

}  // namespace velthorn::cli
