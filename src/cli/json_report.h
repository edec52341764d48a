// The JSON object of a command's report, written member by member straight to the output,
// so that a report holding a page of any size is never built whole in memory. Every write
// is checked: a full disk or a closed pipe is a failure the command reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "seams/text_types.h"

namespace velthorn::cli {

class JsonReportWriter {
 public:
  explicit JsonReportWriter(std::FILE* out);
  JsonReportWriter(const JsonReportWriter&) = delete;
  JsonReportWriter& operator=(const JsonReportWriter&) = delete;

  // A member whose value is a text in code page 936, written as UTF-8.
  void Text(std::string_view key, const velthorn::Text& text);
  // A member whose value is UTF-8 from elsewhere (a message); invalid sequences become U+FFFD.
  void Utf8(std::string_view key, const std::string& utf8);
  void Null(std::string_view key);
  void Number(std::string_view key, std::uint64_t value);

  // Closes the object and flushes; false when any write failed, the reason in Error().
  bool Finish();
  const std::string& Error() const { return error_; }

 private:
  void Key(std::string_view key);
  void Escaped(std::string_view utf8);
  void Raw(std::string_view bytes);
  void Flush();

  std::FILE* out_;
  std::string buffer_;
  bool first_ = true;
  std::string error_;
};

}  // namespace velthorn::cli
