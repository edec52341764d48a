// The JSON object of a command's report, written member by member straight to the output,
// so that a report holding a page of any size, or any number of matches, is never built
// whole in memory: arrays and objects within it are opened, filled and closed in turn. Every
// write is checked: a full disk or a closed pipe is a failure the command reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "seams/text_types.h"

namespace velthorn::cli {

// Indented: one member a line, as people read it; Compact: the whole document on one line.
enum class JsonLayout { Indented, Compact };

class JsonReportWriter {
 public:
  explicit JsonReportWriter(std::FILE* out, JsonLayout layout = JsonLayout::Indented);
  JsonReportWriter(const JsonReportWriter&) = delete;
  JsonReportWriter& operator=(const JsonReportWriter&) = delete;

  // Members of the object open now: the report itself, or one that BeginObject opened.
  // A member whose value is a text in code page 936, written as UTF-8.
  void Text(std::string_view key, const velthorn::Text& text);
  // A member whose value is UTF-8 from elsewhere (a message); invalid sequences become U+FFFD.
  void Utf8(std::string_view key, const std::string& utf8);
  void Null(std::string_view key);
  void Number(std::string_view key, std::uint64_t value);
  void Integer(std::string_view key, std::int64_t value);
  void Bool(std::string_view key, bool value);
  // A member whose value is an array; its elements follow, then End.
  void BeginArray(std::string_view key);

  // The next element of the array open now: an object, whose members follow, then End.
  void BeginObject();
  // Closes the array or object opened last.
  void End();

  // Closes what is open and the report itself, and flushes; false when any write failed,
  // the reason in Error().
  bool Finish();
  const std::string& Error() const { return error_; }

 private:
  struct Open {
    bool Array;
    bool Empty = true;
  };

  void Key(std::string_view key);
  // The separator and line break before the next member or element.
  void NextItem();
  void TextValue(const velthorn::Text& text);
  void Escaped(std::string_view utf8);
  void Raw(std::string_view bytes);
  void Flush();

  std::FILE* out_;
  JsonLayout layout_;
  std::string buffer_;
  std::vector<Open> open_;
  std::string error_;
};

}  // namespace velthorn::cli
