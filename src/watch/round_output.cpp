// The three output formats of a round. Tab-separated cells are escaped as the posts command
// escapes them, so that each post stays one line for diff and grep; the table shows control
// characters escaped too, and JSON escapes them as JSON does. The table measures only the
// start of each cell, as much as it can show, so a cell of any size costs the same.
#include "watch/round_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <nlohmann/json.hpp>

#include "text/utf8.h"
#include "posts/json_rows.h"
#include "posts/safe_text.h"
#include "posts/tab_separated.h"
#include "watch/interruption.h"

namespace velthorn::watch {

namespace {

constexpr const char* kEllipsis = "…";

// Writes to a stream, a piece at a time and gathered into pieces of a fair size, and
// remembers whether everything got there. An interruption (Ctrl+C, SIGTERM) ends the writing
// at once: a write it cuts short, or the next piece.
class Output {
 public:
  explicit Output(std::FILE* out) : out_(out) {}
  void Write(std::string_view bytes) {
    if (error_ != 0) return;
    if (Interrupted()) error_ = EINTR;
    pending_ += bytes;
    if (pending_.size() >= kPieceBytes) Flush();
  }
  bool Failed() const { return error_ != 0; }
  // What was written so far, out of the stream's buffer too.
  void Push() {
    Flush();
    if (error_ == 0 && std::fflush(out_) != 0) Fail();
  }
  // 0, or the error number of the first write that failed.
  int Finish() {
    Flush();
    errno = 0;
    if (error_ == 0 && (std::fflush(out_) != 0 || std::ferror(out_))) Fail();
    return error_;
  }

 private:
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

  void Flush() {
    if (error_ == 0 && !pending_.empty()) {
      errno = 0;
      if (std::fwrite(pending_.data(), 1, pending_.size(), out_) != pending_.size()) Fail();
    }
    pending_.clear();
  }
  void Fail() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  }

  std::FILE* out_;
  std::string pending_;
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
  std::string safe;
  // A line break or a tab is shown escaped too: a row stays one line, its columns in line.
  for (const char character : posts::SafeText(std::string_view(utf8).substr(0, end))) {
    safe += character == '\n' ? "\\n" : character == '\t' ? "\\t" : std::string(1, character);
  }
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

// The widths of the columns first, then the rows a line at a time, each cell measured again:
// a table of any number of posts is never held whole.
void WriteTable(Output& output, const ThreadReport& report) {
  const std::size_t columns = posts::kColumnCaptions.size();
  std::array<std::size_t, 4> widths{};
  const auto widen = [&](const auto& cells) {
    for (std::size_t column = 0; column < columns; ++column) {
      widths[column] = std::max(widths[column], ShownInTable(cells[column]).Columns);
    }
  };
  widen(report.Columns);
  for (const posts::Post& post : report.Posts) {
    if (Interrupted()) return;
    widen(post.Cells);
  }
  output.Write("thread " + posts::SafeText(ThreadLabel(report)) + ": " + posts::SafeText(report.LastPageAddress) +
               "\n");
  std::string line;
  const auto write = [&](const auto& cells, bool underline) {
    line = "  ";
    for (std::size_t column = 0; column < columns; ++column) {
      const TableCell cell = ShownInTable(cells[column]);
      line += cell.Shown;
      if (column + 1 < columns) line.append(widths[column] - cell.Columns + 2, ' ');
    }
    line += '\n';
    if (underline) {
      line += "  ";
      for (std::size_t column = 0; column < columns; ++column) {
        line.append(widths[column], '-');
        if (column + 1 < columns) line += "  ";
      }
      line += '\n';
    }
    output.Write(line);
  };
  write(report.Columns, true);
  for (std::size_t index = 0; index < report.Posts.size() && !output.Failed(); ++index) {
    write(report.Posts[index].Cells, false);
  }
}

const PostPage& PageOf(const ThreadReport& report, std::size_t post) {
  static const PostPage kUnknown;
  return post < report.Pages.size() ? report.Pages[post] : kUnknown;
}

void WriteTabSeparated(Output& output, const ThreadReport& report) {
  std::string line;
  for (std::size_t index = 0; index < report.Posts.size(); ++index) {
    if (output.Failed()) return;
    const posts::Post& post = report.Posts[index];
    const PostPage& page = PageOf(report, index);
    line.clear();
    posts::AppendTabSeparatedCell(line, ThreadLabel(report));
    for (const std::string& cell : post.Cells) {
      line += '\t';
      posts::AppendTabSeparatedCell(line, cell);
    }
    line += '\t';
    posts::AppendTabSeparatedCell(line, post.Id);
    line += '\t' + (page.Number ? std::to_string(*page.Number) : std::string()) + '\t';
    posts::AppendTabSeparatedCell(line, page.Address);
    line += '\n';
    output.Write(line);
  }
}

// A post as an object of the document, eight spaces deep where it is indented.
void AppendPostObject(std::string& out, const posts::Post& post, const PostPage& page, bool compact) {
  nlohmann::ordered_json object = posts::PostObjectJson(post);
  object["page"] = page.Number ? nlohmann::ordered_json(*page.Number) : nlohmann::ordered_json(nullptr);
  object["address"] = page.Address.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(page.Address);
  const auto replace = nlohmann::ordered_json::error_handler_t::replace;
  if (compact) {
    out += object.dump(-1, ' ', false, replace);
    return;
  }
  // A dump holds a line break only between its members: strings keep theirs escaped.
  for (const char character : object.dump(2, ' ', false, replace)) {
    out += character;
    if (character == '\n') out.append(8, ' ');
  }
}

// The document a piece at a time, as nlohmann::json would dump it (indented by two spaces a
// level, or compact): the header, then each thread with its posts a row at a time, so that
// writing it takes time in proportion to its size.
class JsonPieces {
 public:
  explicit JsonPieces(JsonLayout layout)
      : lines_(layout == JsonLayout::Line), colon_(lines_ ? ":" : ": ") {}

  std::string Start() const {
    // Appended rather than added to a literal, which GCC 12 warns of falsely (-Wrestrict).
    std::string start("{");
    start.append(At(1)).append("\"threads\"").append(colon_).append("[");
    return start;
  }

  template <typename Writer>
  void Thread(Writer& output, const ThreadReport& report, bool first) const {
    std::string piece = (first ? "" : ",") + At(2) + "{" + At(3) + "\"thread\"" + colon_;
    if (report.Name.empty()) {
      piece += std::to_string(report.Number);
    } else {
      posts::AppendJsonString(piece, report.Name);
    }
    piece += "," + At(3) + "\"address\"" + colon_;
    posts::AppendJsonString(piece, report.Address);
    piece += "," + At(3) + "\"lastPageAddress\"" + colon_;
    posts::AppendJsonString(piece, report.LastPageAddress);
    piece += "," + At(3) + "\"columns\"" + colon_;
    posts::AppendJsonRow(piece, report.Columns, lines_ ? -1 : 6);
    piece += "," + At(3) + "\"posts\"" + colon_ + "[";
    for (std::size_t post = 0; post < report.Posts.size() && !output.Failed(); ++post) {
      if (post > 0) piece += ',';
      piece += At(4);
      AppendPostObject(piece, report.Posts[post], PageOf(report, post), lines_);
      output.Write(piece);
      piece.clear();
    }
    if (!report.Posts.empty()) piece += At(3);
    piece += "]," + At(3) + "\"error\"" + colon_;
    if (report.Error.empty()) {
      piece += "null";
    } else {
      posts::AppendJsonString(piece, report.Error);
    }
    piece += At(2) + "}";
    output.Write(piece);
  }

  std::string End(bool anyThread) const {
    return (anyThread ? At(1) : std::string()) + "]" + (lines_ ? "" : "\n") + "}\n";
  }

 private:
  // A line break and the spaces of `depth` levels; nothing in the compact layout.
  std::string At(int depth) const { return lines_ ? std::string() : "\n" + std::string(2 * depth, ' '); }

  bool lines_;
  std::string colon_;
};

template <typename Writer>
void WriteJson(Writer& output, const std::vector<ThreadReport>& reports, JsonLayout layout) {
  const JsonPieces pieces(layout);
  output.Write(pieces.Start());
  for (std::size_t index = 0; index < reports.size() && !output.Failed(); ++index) {
    pieces.Thread(output, reports[index], index == 0);
  }
  output.Write(pieces.End(!reports.empty()));
}

// Gathers the document in memory, as the notification takes it.
class TextOutput {
 public:
  void Write(std::string_view bytes) { text_ += bytes; }
  bool Failed() const { return false; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

std::string ThreadLabel(const ThreadReport& report) {
  return report.Name.empty() ? std::to_string(report.Number) : report.Name;
}

std::string NotifyText(const std::vector<ThreadReport>& reports) {
  std::string text;
  for (const ThreadReport& report : reports) {
    for (std::size_t index = 0; index < report.Posts.size(); ++index) {
      const posts::PostCells& cells = report.Posts[index].Cells;
      text += "thread ";
      posts::AppendTabSeparatedCell(text, ThreadLabel(report));
      text += ": ";
      posts::AppendTabSeparatedCell(text, cells[1]);
      text += " (";
      posts::AppendTabSeparatedCell(text, cells[0]);
      text += ", ";
      posts::AppendTabSeparatedCell(text, cells[3]);
      text += "): ";
      posts::AppendTabSeparatedCell(text, cells[2]);
      const std::string& address = PageOf(report, index).Address;
      if (!address.empty()) {
        text += ' ';
        posts::AppendTabSeparatedCell(text, address);
      }
      text += '\n';
    }
  }
  return text;
}

std::string RoundJson(const std::vector<ThreadReport>& reports, JsonLayout layout) {
  TextOutput text;
  WriteJson(text, reports, layout);
  return text.Take();
}

struct RoundWriter::Stream {
  Stream(std::FILE* out, OutputFormat format, JsonLayout layout) : Out(out), Format(format), Json(layout) {}
  Output Out;
  OutputFormat Format;
  JsonPieces Json;
  bool Started = false;  // the document's start is out
  bool AnyThread = false;
  bool AnyTable = false;
};

RoundWriter::RoundWriter(std::FILE* out, OutputFormat format, JsonLayout layout)
    : stream_(std::make_unique<Stream>(out, format, layout)) {}

RoundWriter::~RoundWriter() = default;

void RoundWriter::Thread(const ThreadReport& report) {
  Stream& stream = *stream_;
  switch (stream.Format) {
    case OutputFormat::Tsv: WriteTabSeparated(stream.Out, report); break;
    case OutputFormat::Json:
      if (!stream.Started) stream.Out.Write(stream.Json.Start());
      stream.Started = true;
      stream.Json.Thread(stream.Out, report, !stream.AnyThread);
      stream.AnyThread = true;
      break;
    case OutputFormat::Table:
      if (report.Posts.empty()) return;
      if (stream.AnyTable) stream.Out.Write("\n");
      stream.AnyTable = true;
      WriteTable(stream.Out, report);
      break;
  }
  stream.Out.Push();
}

int RoundWriter::Finish() {
  Stream& stream = *stream_;
  if (stream.Format == OutputFormat::Json) {
    if (!stream.Started) stream.Out.Write(stream.Json.Start());
    stream.Out.Write(stream.Json.End(stream.AnyThread));
  }
  return stream.Out.Finish();
}

int WriteRound(std::FILE* out, OutputFormat format, const std::vector<ThreadReport>& reports, JsonLayout layout) {
  RoundWriter writer(out, format, layout);
  for (const ThreadReport& report : reports) writer.Thread(report);
  return writer.Finish();
}

}  // namespace velthorn::watch
