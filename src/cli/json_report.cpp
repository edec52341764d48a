// The escapes are nlohmann's own, taken once for each character that needs one; the runs
// between them go out as they stand. A text is converted to UTF-8 a piece at a time, and a
// piece that is all ASCII needs no conversion at all.
#include "cli/json_report.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "text/character_scan.h"
#include "text/utf8.h"

namespace velthorn::cli {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;
constexpr std::size_t kPieceBytes = 1 << 16;

// The escape of each byte that a JSON string cannot hold as it stands; empty for the others.
// Texts reach here as UTF-8 from our own conversions, so every byte of 0x80 and above is part
// of a valid sequence and goes out unchanged.
const std::array<std::string, 128>& Escapes() {
  static const std::array<std::string, 128> escapes = [] {
    std::array<std::string, 128> table;
    for (int byte = 0; byte < 128; ++byte) {
      const std::string quoted = nlohmann::json(std::string(1, static_cast<char>(byte))).dump();
      if (quoted.size() != 3) table[static_cast<std::size_t>(byte)] = quoted.substr(1, quoted.size() - 2);
    }
    return table;
  }();
  return escapes;
}

// Eight bytes at a time: pages are mostly ASCII without a character to escape, and such a
// stretch is passed over a word at a time (the tests below are exact for each word).
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

std::uint64_t WordAt(std::string_view text, std::size_t at) {
  std::uint64_t word;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

bool HasZeroByte(std::uint64_t word) { return ((word - kEveryByte) & ~word & kHighBits) != 0; }

// A byte below 0x20, a quote or a backslash.
bool NeedsEscape(std::uint64_t word) {
  return (((word - 0x20 * kEveryByte) & ~word & kHighBits) != 0) || HasZeroByte(word ^ ('"' * kEveryByte)) ||
         HasZeroByte(word ^ ('\\' * kEveryByte));
}

// The end of the piece that starts at `start`: about kPieceBytes on, never inside a character;
// `ascii` tells whether the piece is ASCII only.
std::size_t PieceEnd(std::string_view text, std::size_t start, bool& ascii) {
  const std::size_t target = std::min(text.size(), start + kPieceBytes);
  ascii = true;
  std::size_t at = start;
  while (at < target) {
    if (at + 8 <= target && (WordAt(text, at) & kHighBits) == 0) {
      at += 8;
    } else if (IsLeadByte(text[at])) {
      ascii = false;
      at += CharacterLength(text, at);
    } else {
      ++at;
    }
  }
  return at;
}

}  // namespace

JsonReportWriter::JsonReportWriter(std::FILE* out, JsonLayout layout) : out_(out), layout_(layout) {
  buffer_.reserve(kBufferBytes);
  Raw("{");
  open_.push_back({/*Array=*/false});
}

void JsonReportWriter::NextItem() {
  Open& open = open_.back();
  if (!open.Empty) Raw(",");
  open.Empty = false;
  if (layout_ == JsonLayout::Indented) {
    Raw("\n");
    Raw(std::string(2 * open_.size(), ' '));
  }
}

void JsonReportWriter::Key(std::string_view key) {
  NextItem();
  Raw("\"");
  Escaped(key);
  Raw(layout_ == JsonLayout::Indented ? "\": " : "\":");
}

void JsonReportWriter::BeginArray(std::string_view key) {
  Key(key);
  Raw("[");
  open_.push_back({/*Array=*/true});
}

void JsonReportWriter::BeginObject() {
  NextItem();
  Raw("{");
  open_.push_back({/*Array=*/false});
}

void JsonReportWriter::End() {
  if (open_.empty()) return;
  const Open closed = open_.back();
  open_.pop_back();
  if (layout_ == JsonLayout::Indented && !closed.Empty) {
    Raw("\n");
    Raw(std::string(2 * open_.size(), ' '));
  }
  Raw(closed.Array ? "]" : "}");
}

void JsonReportWriter::Text(std::string_view key, const velthorn::Text& text) {
  Key(key);
  TextValue(text);
}

void JsonReportWriter::TextValue(const velthorn::Text& text) {
  Raw("\"");
  bool ascii = true;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = PieceEnd(text, start, ascii);
    const std::string_view piece = std::string_view(text).substr(start, end - start);
    if (ascii) {
      Escaped(piece);
    } else {
      Escaped(TextToUtf8(velthorn::Text(piece)));
    }
    start = end;
  }
  Raw("\"");
}

void JsonReportWriter::Utf8(std::string_view key, const std::string& utf8) {
  Key(key);
  Raw(nlohmann::json(utf8).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonReportWriter::Null(std::string_view key) {
  Key(key);
  Raw("null");
}

void JsonReportWriter::Number(std::string_view key, std::uint64_t value) {
  Key(key);
  Raw(std::to_string(value));
}

void JsonReportWriter::Integer(std::string_view key, std::int64_t value) {
  Key(key);
  Raw(std::to_string(value));
}

void JsonReportWriter::Bool(std::string_view key, bool value) {
  Key(key);
  Raw(value ? "true" : "false");
}

void JsonReportWriter::Escaped(std::string_view utf8) {
  const std::array<std::string, 128>& escapes = Escapes();
  std::size_t run = 0;
  std::size_t at = 0;
  while (at < utf8.size()) {
    if (at + 8 <= utf8.size() && !NeedsEscape(WordAt(utf8, at))) {
      at += 8;
      continue;
    }
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 128 && !escapes[byte].empty()) {
      Raw(utf8.substr(run, at - run));
      Raw(escapes[byte]);
      run = at + 1;
    }
    ++at;
  }
  Raw(utf8.substr(run));
}

void JsonReportWriter::Raw(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferBytes) Flush();
  if (bytes.size() >= kBufferBytes) {
    if (error_.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) {
      error_ = std::strerror(errno);
    }
    return;
  }
  buffer_.append(bytes);
}

void JsonReportWriter::Flush() {
  if (!buffer_.empty() && error_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
    error_ = std::strerror(errno);
  }
  buffer_.clear();
}

bool JsonReportWriter::Finish() {
  while (!open_.empty()) End();
  Raw("\n");
  Flush();
  if (error_.empty() && std::fflush(out_) != 0) error_ = std::strerror(errno);
  return error_.empty();
}

}  // namespace velthorn::cli
