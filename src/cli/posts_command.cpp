// velthorn-cli posts FILE|-: the posts of a saved thread page, one tab-separated UTF-8 row
// each, through the same ShowPosts as the window.
#include <cstdio>
#include <system_error>
#include <thread>

#include "cli/commands.h"
#include "cli/console/console_window.h"
#include "cli/input_file.h"
#include "regex/show_posts.h"
#include "text/utf8.h"

namespace velthorn::cli {

namespace {

constexpr const char* kPostsUsage =
    "usage: velthorn-cli posts FILE|-\n"
    "  Lists the posts of a saved thread page (bytes as served, code page 936), one line per\n"
    "  post: the four fields in UTF-8, separated by tabs; a tab, line break or backslash inside\n"
    "  a field is written as \\t, \\n, \\r or \\\\. Reads standard input for '-'.\n"
    "  Exit status: 0 posts listed, 1 no post found (message on stderr), 2 usage or input error.\n";

// Tabs and line breaks inside a cell would break the line format, so they are escaped. The
// cell is still code page 936: the second byte of a two-byte character may be 0x5C, which is
// not a backslash, so the scan steps over whole characters.
const char* EscapeOf(char byte) {
  switch (byte) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default: return nullptr;
  }
}

void AppendEscapedCell(Text& out, const Text& cell) {
  std::size_t copied = 0;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(cell[i]);
    if (byte >= 0x80) {
      ++i;
      continue;
    }
    const char* escape = EscapeOf(static_cast<char>(byte));
    if (escape == nullptr) continue;
    out.append(cell, copied, i - copied);
    out += escape;
    copied = i + 1;
  }
  out.append(cell, copied, Text::npos);
}

using RowIterator = std::vector<std::vector<Text>>::const_iterator;

// The rows as lines of tab-separated cells, in UTF-8.
std::string RowsAsUtf8(RowIterator first, RowIterator last) {
  Text lines;
  for (RowIterator row = first; row != last; ++row) {
    for (std::size_t column = 0; column < row->size(); ++column) {
      if (column > 0) lines += '\t';
      AppendEscapedCell(lines, (*row)[column]);
    }
    lines += '\n';
  }
  return TextToUtf8(lines);
}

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
  std::string error;
  std::optional<std::string> page = ReadInputBytes(arguments[0], error);
  if (!page) {
    std::fprintf(stderr, "velthorn-cli posts: cannot read '%s': %s\n", arguments[0].c_str(), error.c_str());
    return 2;
  }

  ConsoleWindow console;
  ScopedWindowOperations installed(console);
  if (ShowPosts(*page) == 0) return 1;

  // The rows leave in two halves, each joined and converted to UTF-8 in one pass, the second
  // half on a thread of its own while the first is done here.
  const auto& rows = console.Rows;
  const auto middle = rows.begin() + static_cast<std::ptrdiff_t>(rows.size() / 2);
  std::string secondHalf;
  std::string firstHalf;
  try {
    std::thread worker([&] { secondHalf = RowsAsUtf8(middle, rows.end()); });
    firstHalf = RowsAsUtf8(rows.begin(), middle);
    worker.join();
  } catch (const std::system_error&) {
    // No second thread to be had: the second half is done here as well.
    firstHalf = RowsAsUtf8(rows.begin(), middle);
    secondHalf = RowsAsUtf8(middle, rows.end());
  }
  std::fwrite(firstHalf.data(), 1, firstHalf.size(), stdout);
  std::fwrite(secondHalf.data(), 1, secondHalf.size(), stdout);
  return 0;
}

}  // namespace velthorn::cli
