// velthorn-cli posts FILE|-: the posts of a saved thread page, one tab-separated UTF-8 row
// each, through the same ShowPosts as the window. Rows are written out while ShowPosts fills
// the list, in large pieces, and none is kept after its piece.
#include <cstdio>
#include <string_view>

#include "app/runtime/platform_runtime.h"
#include "cli/commands.h"
#include "cli/console/console_window.h"
#include "cli/input_file.h"
#include "cli/streamed_rows.h"
#include "http/web_request.h"
#include "regex/show_posts.h"

namespace velthorn::cli {

namespace {

constexpr const char* kPostsUsage =
    "usage: velthorn-cli posts FILE|-\n"
    "  Lists the posts of a saved thread page (bytes as served, code page 936; the text ends at\n"
    "  the first zero byte, as the window's does), one line per post: the four fields in UTF-8,\n"
    "  separated by tabs; a tab, line break or backslash inside a field is written as \\t, \\n,\n"
    "  \\r or \\\\. Reads standard input for '-'. At most 256 MiB are read.\n"
    "  Exit status: 0 posts listed, 1 no post found (message on stderr), 2 usage or input error.\n";

constexpr std::size_t kListColumns = 4;

// The window operations of the command: the list is written to standard output as it fills
// (see cli/streamed_rows.h), a message box is its text on standard error.
class StreamedList final : public PlatformRuntimeOperations {
 public:
  Text ReadControlText(ControlId) override { return {}; }
  void WriteControlText(ControlId, const Text&) override {}
  void ListDeleteAllRows(ControlId) override {}
  int ListInsertRow(ControlId) override {
    rows_.StartRow(kListColumns);
    return rowCount_++;
  }
  // Cells are taken for the row that was inserted last, the one ShowPosts fills.
  void ListSetCellText(ControlId, int row, int column, const Text& text) override {
    if (IsLastRow(row, column)) rows_.SetText(static_cast<std::size_t>(column), text);
  }
  void ListSetCellUnits(ControlId, int row, int column, std::u16string_view units) override {
    if (IsLastRow(row, column)) rows_.SetUnits(static_cast<std::size_t>(column), units);
  }
  void ShowMessageBox(const Text& text, int style) override { console_.ShowMessageBox(text, style); }
  void ProcessPendingMessages() override {}

  // Writes out what is left.
  void Flush() { rows_.Flush(); }

 private:
  bool IsLastRow(int row, int column) const { return rowCount_ > 0 && row == rowCount_ - 1 && column >= 0; }

  ConsoleWindow console_;
  StreamedRows rows_{stdout};
  int rowCount_ = 0;
};

}  // namespace

int RunPostsCommand(const Arguments& arguments) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::fputs(kPostsUsage, stdout);
    return 0;
  }
  if (arguments.size() != 1 || (arguments[0].size() > 1 && arguments[0][0] == '-')) {
    std::fprintf(stderr, "velthorn-cli posts: expected one FILE or '-'\n%s", kPostsUsage);
    return 2;
  }
  // At most what the window's fetch takes as a page.
  InputBytes page;
  std::string error;
  if (!page.Read(arguments[0], kMaxResponseBodyBytes, error)) {
    std::fprintf(stderr, "velthorn-cli posts: cannot read '%s': %s\n", arguments[0].c_str(), error.c_str());
    return 2;
  }
  // The page text ends at the first zero byte, as the window's page text does.
  std::string_view text = page.Bytes();
  text = text.substr(0, text.find('\0'));

  StreamedList list;
  ScopedWindowOperations installed(list);
  const bool listed = ShowPosts(text) > 0;
  list.Flush();
  return listed ? 0 : 1;
}

}  // namespace velthorn::cli
