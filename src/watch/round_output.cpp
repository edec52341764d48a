// The three output formats of a round. Tab-separated cells are escaped as the posts command
// escapes them, so that each post stays one line for diff and grep; the table shows control
// characters escaped too, and JSON escapes them as JSON does. The table measures only the
// start of each cell, as much as it can show, so a cell of any size costs the same.
#include "watch/round_output.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "text/utf8.h"
#include "posts/json_rows.h"
#include "posts/safe_text.h"
#include "posts/tab_separated.h"

namespace velthorn::watch {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kEllipsis = "…";

// Writes to a stream and remembers whether everything got there.
class Output {
 public:
  explicit Output(std::FILE* out) : out_(out) {}
  void Write(std::string_view bytes) {
    if (error_ != 0 || bytes.empty()) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) Failed();
  }
  // 0, or the error number of the first write that failed.
  int Finish() {
    errno = 0;
    if (std::fflush(out_) != 0 || std::ferror(out_)) Failed();
    return error_;
  }

 private:
  void Failed() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  }

  std::FILE* out_;
  int error_ = 0;
};

struct TableCell {
  std::string Shown;    // UTF-8
  std::size_t Columns;  // in a terminal: in code page 936 a two-byte character is a wide one
};

bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

std::size_t Utf8CharacterBytes(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

TableCell ShownInTable(const std::string& utf8) {
  // Every character takes a column at least: more than that many characters never show.
  std::size_t end = 0;
  for (std::size_t characters = 0; end < utf8.size() && characters <= kMaxTableCellColumns; ++characters) {
    end += Utf8CharacterBytes(static_cast<unsigned char>(utf8[end]));
  }
  end = std::min(end, utf8.size());
  const std::string safe = posts::SafeText(std::string_view(utf8).substr(0, end));
  const Text start = TextFromUtf8(safe);
  if (end == utf8.size() && start.size() <= kMaxTableCellColumns) return {safe, start.size()};
  static const std::size_t kEllipsisColumns = TextFromUtf8(kEllipsis).size();
  std::size_t cut = 0;
  while (cut < start.size()) {
    const std::size_t step = IsLeadByte(static_cast<unsigned char>(start[cut])) && cut + 1 < start.size() ? 2 : 1;
    if (cut + step + kEllipsisColumns > kMaxTableCellColumns) break;
    cut += step;
  }
  return {TextToUtf8(start.substr(0, cut)) + kEllipsis, cut + kEllipsisColumns};
}

void WriteTable(Output& output, const ThreadReport& report) {
  const std::size_t columns = posts::kColumnCaptions.size();
  std::vector<std::array<TableCell, 4>> rows;
  rows.reserve(report.Posts.size() + 1);
  rows.push_back({});
  for (std::size_t column = 0; column < columns; ++column) {
    rows[0][column] = ShownInTable(posts::kColumnCaptions[column]);
  }
  for (const posts::Post& post : report.Posts) {
    std::array<TableCell, 4>& row = rows.emplace_back();
    for (std::size_t column = 0; column < columns; ++column) row[column] = ShownInTable(post.Cells[column]);
  }
  std::array<std::size_t, 4> widths{};
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < columns; ++column) widths[column] = std::max(widths[column], row[column].Columns);
  }
  output.Write("thread " + std::to_string(report.Number) + ": " + posts::SafeText(report.LastPageAddress) + "\n");
  std::string line;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    line = "  ";
    for (std::size_t column = 0; column < columns; ++column) {
      line += rows[index][column].Shown;
      if (column + 1 < columns) line.append(widths[column] - rows[index][column].Columns + 2, ' ');
    }
    line += '\n';
    if (index == 0) {
      line += "  ";
      for (std::size_t column = 0; column < columns; ++column) {
        line.append(widths[column], '-');
        if (column + 1 < columns) line += "  ";
      }
      line += '\n';
    }
    output.Write(line);
  }
}

void WriteTabSeparated(Output& output, const ThreadReport& report) {
  std::string line;
  for (const posts::Post& post : report.Posts) {
    line = std::to_string(report.Number);
    for (const std::string& cell : post.Cells) {
      line += '\t';
      posts::AppendTabSeparatedCell(line, cell);
    }
    line += '\n';
    output.Write(line);
  }
}

Json ThreadObject(const ThreadReport& report) {
  return {{"thread", report.Number},
          {"address", report.Address},
          {"lastPageAddress", report.LastPageAddress},
          {"posts", posts::PostRowsJson(report.Posts)},
          {"error", report.Error.empty() ? Json(nullptr) : Json(report.Error)}};
}

std::string Dumped(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The document a thread at a time, exactly as RoundDocument(...).dump would give it: a
// thread's own dump moved in by the depth it stands at (no line break stands inside a
// JSON string, so every one of them is the layout's).
void WriteJson(Output& output, const std::vector<ThreadReport>& reports, JsonLayout layout) {
  const bool lines = layout == JsonLayout::Line;
  const Json columns = posts::ColumnsJson();
  if (lines) {
    output.Write("{\"columns\":" + Dumped(columns, -1) + ",\"threads\":[");
  } else {
    std::string shown = Dumped(columns, 2);
    for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 1)) {
      shown.insert(at + 1, "  ");
    }
    output.Write("{\n  \"columns\": " + shown + ",\n  \"threads\": [" + (reports.empty() ? "" : "\n"));
  }
  for (std::size_t index = 0; index < reports.size(); ++index) {
    std::string thread = Dumped(ThreadObject(reports[index]), lines ? -1 : 2);
    if (!lines) {
      for (std::size_t at = thread.find('\n'); at != std::string::npos; at = thread.find('\n', at + 1)) {
        thread.insert(at + 1, "    ");
      }
      thread.insert(0, "    ");
    }
    if (index + 1 < reports.size()) thread += lines ? "," : ",\n";
    output.Write(thread);
  }
  output.Write(lines ? "]}\n" : (reports.empty() ? "]\n}\n" : "\n  ]\n}\n"));
}

}  // namespace

nlohmann::ordered_json RoundDocument(const std::vector<ThreadReport>& reports) {
  Json threads = Json::array();
  for (const ThreadReport& report : reports) threads.push_back(ThreadObject(report));
  return {{"columns", posts::ColumnsJson()}, {"threads", threads}};
}

int WriteRound(std::FILE* out, OutputFormat format, const std::vector<ThreadReport>& reports, JsonLayout layout) {
  Output output(out);
  switch (format) {
    case OutputFormat::Tsv:
      for (const ThreadReport& report : reports) WriteTabSeparated(output, report);
      break;
    case OutputFormat::Json: WriteJson(output, reports, layout); break;
    case OutputFormat::Table: {
      bool first = true;
      for (const ThreadReport& report : reports) {
        if (report.Posts.empty()) continue;
        if (!first) output.Write("\n");
        first = false;
        WriteTable(output, report);
      }
      break;
    }
  }
  return output.Finish();
}

}  // namespace velthorn::watch
