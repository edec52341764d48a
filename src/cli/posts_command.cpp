// velthorn-cli posts FILE|-: the posts of a saved thread page, one tab-separated UTF-8 row
// each, through the same ShowPosts as the window. Rows are written out while ShowPosts fills
// the list, in large pieces, and none is kept after its piece.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/command_line/command_line.h"
#include "runtime/command_line/option_checks.h"
#include "runtime/platform_runtime.h"
#include "cli/commands.h"
#include "cli/console/console_window.h"
#include "cli/input_file.h"
#include "cli/regexp_engine_option.h"
#include "cli/streamed_rows.h"
#include "engine/search_threads.h"
#include "http/saved_page.h"
#include "http/web_request.h"
#include "regex/layout_posts.h"
#include "regex/show_posts.h"
#include "text/utf8.h"
#include "watch/layout_file.h"
#include "watch/layout_hints.h"
#include "watch/safe_text.h"
#include "watch/tab_separated.h"

namespace velthorn::cli {

namespace {

constexpr std::size_t kListColumns = 4;
constexpr int kMostThreads = 4096;
// A layout's rows gather in UTF-8 until this many bytes, then go out in one write.
constexpr std::size_t kPieceBytes = 1 << 18;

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
  // A block of rows is converted and written at once, on several threads.
  std::size_t ListAppendRows(ControlId, const ListRows& rows) override {
    rows_.WriteRows(rows);
    rowCount_ += static_cast<int>(rows.Count());
    return rows.Count();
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

void SayWhichLayoutToTry(std::string_view layoutName, std::string_view page) {
  const std::string hint = watch::NoPostsHint(*watch::BuiltInLayout(layoutName), Text(page));
  if (!hint.empty()) std::fprintf(stderr, "velthorn-cli posts: %s\n", watch::SafeText(hint).c_str());
}

// The posts a layout finds, one tab-separated line each, written out while they are made,
// or the window's message when there is none.
int PrintLayoutPosts(const watch::Layout& layout, std::string_view page) {
  std::string out;
  bool listed = false;
  const LayoutPosts found = ForEachLayoutPost(layout.Posts, page, [&](LayoutPost&& post, std::size_t) {
    listed = true;
    for (std::size_t cell = 0; cell < post.Cells.size(); ++cell) {
      if (cell > 0) out += '\t';
      watch::AppendTabSeparatedCell(out, post.Cells[cell]);
    }
    out += '\n';
    if (out.size() >= kPieceBytes) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  });
  std::fwrite(out.data(), 1, out.size(), stdout);
  ConsoleWindow console;
  if (!found.Ran) {
    console.ShowMessageBox(FetchFailedMessage(), kMessageBoxErrorStyle);
    if (!found.Failure.empty()) {
      std::fprintf(stderr, "velthorn-cli posts: %s\n", watch::SafeText(TextToUtf8(found.Failure)).c_str());
    }
    return 1;
  }
  if (!listed) {
    console.ShowMessageBox(NoPostsMessage(), kMessageBoxErrorStyle);
    const std::string hint = watch::NoPostsHint(layout, Text(page));
    if (!hint.empty()) std::fprintf(stderr, "velthorn-cli posts: %s\n", watch::SafeText(hint).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int RunPostsCommand(const Arguments& arguments) {
  CommandLine commandLine(
      "velthorn-cli posts",
      "Lists the posts of a saved thread page (bytes as served: code page 936, or the charset the page declares in "
      "a meta tag; the text ends at the first zero byte, as the window's does), one line per post: the four fields "
      "in UTF-8, separated by tabs; a tab, line break or backslash inside a field is written as \\t, \\n, \\r or "
      "\\\\, any other control character escaped (ESC as \\x1b), so none reaches the terminal. At most 256 MiB "
      "are read.",
      "Exit status: 0 posts listed, 1 no post found (the window's message on standard error), 2 usage or input "
      "error.");
  CLI::App& app = commandLine.Options();
  std::string file;
  app.add_option("file", file, "the saved page; - reads standard input")->type_name("FILE|-")->required();
  std::optional<std::string> layoutName;
  app.add_option("--layout", layoutName,
                 "how the page's posts are found: velthorn (the window's, the default), discuz (stock Discuz! X3) or "
                 "a layout file of your own")
      ->type_name("NAME|FILE");
  std::optional<std::string> charset;
  app.add_option("--charset", charset, "the page's charset, whatever it declares (default: what it declares, else "
                                       "code page 936)")
      ->type_name("NAME");
  std::optional<int> threads;
  app.add_option("--threads", threads,
                 "searches (and decodes) a large page on N threads at once (default: every core, or "
                 "VELTHORN_THREADS); the rows are the same on any number")
      ->type_name("N")
      ->check(WholeNumber(1, kMostThreads, "threads"));
  engine::MatchEngine regexpEngine = engine::MatchEngine::kBacktrackingWithFallback;
  AddRegexpEngineOption(app, regexpEngine);
  if (std::optional<int> status = commandLine.Parse(arguments)) return *status;
  if (threads) engine::SetSearchThreads(static_cast<unsigned>(*threads));
  const RegExpClassOn regexpClass(regexpEngine);
  std::optional<watch::Layout> layout;
  if (layoutName) {
    std::string problem;
    layout = watch::LoadLayout(*layoutName, problem);
    if (!layout) {
      std::fprintf(stderr, "velthorn-cli posts: %s\n", problem.c_str());
      return 2;
    }
  }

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
  const SavedPageDecoding decoding =
      DecodeSavedPage(text, charset ? std::optional<Text>(TextFromUtf8(*charset)) : std::nullopt, recoded);
  if (decoding == SavedPageDecoding::Refused) {
    return commandLine.UsageError("--charset takes the name of a charset the page can be read in, not '" + *charset +
                                  "'");
  }
  if (decoding == SavedPageDecoding::Recoded) text = recoded;
  text = text.substr(0, FirstZeroByte(text));
  if (layout) return PrintLayoutPosts(*layout, text);

  StreamedList list;
  ScopedWindowOperations installed(list);
  const bool listed = ShowPosts(text) > 0;
  list.Flush();
  if (!listed) SayWhichLayoutToTry(watch::kDefaultLayoutName, text);
  return listed ? 0 : 1;
}

}  // namespace velthorn::cli
