// velthorn-cli posts FILE|-: the posts of a saved thread page, one tab-separated UTF-8 row
// each, through the same ShowPosts as the window. Rows are written out while ShowPosts fills
// the list, in large pieces, and none is kept.
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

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

constexpr const char* kPostsUsage =
    "usage: velthorn-cli posts FILE|-\n"
    "  Lists the posts of a saved thread page (bytes as served: code page 936, or the charset the\n"
    "  page declares in a meta tag; the text ends at the first zero byte, as the window's does),\n"
    "  one line per post: the four fields in UTF-8,\n"
    "  separated by tabs; a tab, line break or backslash inside a field is written as \\t, \\n,\n"
    "  \\r or \\\\. Reads standard input for '-'. At most 256 MiB are read.\n"
    "  Exit status: 0 posts listed, 1 no post found (message on stderr), 2 usage or input error.\n";

constexpr std::size_t kListColumns = 4;
// Rows gather in code page 936 until this many bytes, then go out in one conversion.
constexpr std::size_t kPieceBytes = 1 << 18;

// The window operations of the command: the list is written to standard output as it fills,
// a message box is its text on standard error.
class StreamedList final : public PlatformRuntimeOperations {
 public:
  ~StreamedList() override { Flush(); }

  Text ReadControlText(ControlId) override { return {}; }
  void WriteControlText(ControlId, const Text&) override {}
  void ListDeleteAllRows(ControlId) override {}
  int ListInsertRow(ControlId) override {
    EndRow();
    cells_.assign(kListColumns, Text());
    rowOpen_ = true;
    return rows_++;
  }
  // Cells are taken for the row that was inserted last, the one ShowPosts fills.
  void ListSetCellText(ControlId, int row, int column, const Text& text) override {
    if (!rowOpen_ || row != rows_ - 1 || column < 0) return;
    if (static_cast<std::size_t>(column) >= cells_.size()) cells_.resize(static_cast<std::size_t>(column) + 1);
    cells_[static_cast<std::size_t>(column)] = text;
  }
  void ShowMessageBox(const Text& text, int style) override { console_.ShowMessageBox(text, style); }
  void ProcessPendingMessages() override {}

  // Writes out what is left.
  void Flush() {
    EndRow();
    if (pending_.empty()) return;
    WriteEscaped(TextToUtf8(pending_));
    pending_.clear();
    cellsPerRow_.clear();
  }

 private:
  // A text never holds a zero byte: each cell is followed by one, which the conversion keeps,
  // so the cells are told apart after it and tabs and line breaks inside them escaped there.
  void EndRow() {
    if (!rowOpen_) return;
    rowOpen_ = false;
    for (const Text& cell : cells_) {
      pending_ += cell;
      pending_ += '\0';
    }
    cellsPerRow_.push_back(cells_.size());
    if (pending_.size() >= kPieceBytes) Flush();
  }

  // Characters as the code page defines them are UTF-8 characters now: a byte below 0x80 is
  // one whole character, never part of another.
  void WriteEscaped(const std::string& utf8) {
    static constexpr std::array<bool, 256> kMarked = [] {
      std::array<bool, 256> marked{};
      for (unsigned char byte : {'\0', '\t', '\n', '\r', '\\'}) marked[byte] = true;
      return marked;
    }();
    out_.clear();
    std::size_t row = 0;
    std::size_t cell = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
      std::size_t marked = at;
      while (marked < utf8.size() && !kMarked[static_cast<unsigned char>(utf8[marked])]) ++marked;
      out_.append(utf8, at, marked - at);
      if (marked == utf8.size()) break;
      switch (utf8[marked]) {
        case '\0':  // the end of a cell
          if (++cell == cellsPerRow_[row]) {
            out_ += '\n';
            ++row;
            cell = 0;
          } else {
            out_ += '\t';
          }
          break;
        default: out_ += watch::TabSeparatedEscape(utf8[marked]); break;
      }
      at = marked + 1;
    }
    std::fwrite(out_.data(), 1, out_.size(), stdout);
  }

  ConsoleWindow console_;
  std::vector<Text> cells_;
  bool rowOpen_ = false;
  int rows_ = 0;
  Text pending_;
  std::vector<std::size_t> cellsPerRow_;
  std::string out_;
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
