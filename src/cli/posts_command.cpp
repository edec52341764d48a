// velthorn-cli posts FILE|-: the posts of a saved thread page, one tab-separated UTF-8 row
// each, through the same ShowPosts as the window.
#include <cstdio>

#include "cli/commands.h"
#include "cli/console_window.h"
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

// Tabs and line breaks inside a cell would break the line format, so they are escaped.
void AppendEscapedCell(std::string& out, const std::string& cell) {
  for (char c : cell) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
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

  std::string out;
  for (const auto& row : console.Rows) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      if (column > 0) out += '\t';
      AppendEscapedCell(out, TextToUtf8(row[column]));
    }
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace velthorn::cli
