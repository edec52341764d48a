// The three output formats of a round. Tab-separated cells are escaped as the posts command
// escapes them, so that each post stays one line for diff and grep.
#include "watch/round_output.h"

#include <algorithm>

#include "text/utf8.h"
#include "watch/tab_separated.h"

namespace velthorn::watch {

namespace {

const char* const kColumnCaptions[] = {"经脉", "Kestal", "Vombri", "发 帖 时 间"};

// Terminal columns of a cell: in code page 936 a two-byte character is a wide one, so the
// width is the length of the text there.
std::size_t DisplayWidth(const std::string& utf8) { return TextFromUtf8(utf8).size(); }

std::string Table(const std::vector<Post>& posts) {
  std::vector<PostCells> lines = {{kColumnCaptions[0], kColumnCaptions[1], kColumnCaptions[2], kColumnCaptions[3]}};
  for (const Post& post : posts) lines.push_back(post.Cells);
  std::array<std::size_t, 4> widths{};
  for (const PostCells& line : lines) {
    for (std::size_t column = 0; column < widths.size(); ++column) {
      widths[column] = std::max(widths[column], DisplayWidth(line[column]));
    }
  }
  std::string out;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    out += "  ";
    for (std::size_t column = 0; column < widths.size(); ++column) {
      out += lines[index][column];
      if (column + 1 < widths.size()) out.append(widths[column] - DisplayWidth(lines[index][column]) + 2, ' ');
    }
    out += '\n';
    if (index == 0) {
      out += "  ";
      for (std::size_t column = 0; column < widths.size(); ++column) {
        out.append(widths[column], '-');
        if (column + 1 < widths.size()) out += "  ";
      }
      out += '\n';
    }
  }
  return out;
}

std::string TabSeparated(const std::vector<ThreadReport>& reports) {
  std::string out;
  for (const ThreadReport& report : reports) {
    for (const Post& post : report.Posts) {
      out += std::to_string(report.Number);
      for (const std::string& cell : post.Cells) {
        out += '\t';
        AppendTabSeparatedCell(out, cell);
      }
      out += '\n';
    }
  }
  return out;
}

std::string Tables(const std::vector<ThreadReport>& reports) {
  std::string out;
  for (const ThreadReport& report : reports) {
    if (report.Posts.empty()) continue;
    if (!out.empty()) out += '\n';
    out += "thread " + std::to_string(report.Number) + ": " + report.LastPageAddress + "\n" + Table(report.Posts);
  }
  return out;
}

}  // namespace

nlohmann::ordered_json RoundDocument(const std::vector<ThreadReport>& reports) {
  using Json = nlohmann::ordered_json;
  Json threads = Json::array();
  for (const ThreadReport& report : reports) {
    Json posts = Json::array();
    for (const Post& post : report.Posts) posts.push_back(post.Cells);
    threads.push_back({{"thread", report.Number},
                       {"address", report.Address},
                       {"lastPageAddress", report.LastPageAddress},
                       {"posts", std::move(posts)},
                       {"error", report.Error.empty() ? Json(nullptr) : Json(report.Error)}});
  }
  return {{"columns", kColumnCaptions}, {"threads", threads}};
}

std::string FormatRound(OutputFormat format, const std::vector<ThreadReport>& reports) {
  switch (format) {
    case OutputFormat::Tsv: return TabSeparated(reports);
    case OutputFormat::Json:
      return RoundDocument(reports).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    case OutputFormat::Table: break;
  }
  return Tables(reports);
}

}  // namespace velthorn::watch
