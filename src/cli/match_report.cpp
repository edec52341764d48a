// The texts and positions are those RegexObject gives for the same run: texts through code
// page 936 (or in UTF-8, for a page read in another charset), positions as byte offsets in the
// subject, a group's at the first occurrence of its text from its match's start.
#include "cli/match_report.h"

#include <cstdio>
#include <memory>

#include "cli/json_report.h"
#include "engine/regexp_matcher.h"
#include "regex/subject_offsets.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::cli {

namespace {

class StreamedMatches final : public engine::MatchSink {
 public:
  StreamedMatches(JsonReportWriter& report, const MatchSubject& subject)
      : report_(report), subject_(subject.Units->View()), offsets_(subject.Bytes), bytes_(subject.Bytes) {
    offsets_.Reset(subject.Units);
  }

  void Begin(int groupCount) override { groupCount_ = groupCount; }

  bool Take(const std::size_t* offsets) override {
    const Text matchText = TextOf(offsets[0], offsets[1]);
    const std::int32_t position = offsets_.ByteOffset(offsets[0]);
    report_.BeginObject();
    Write("text", matchText);
    report_.Integer("position", position);
    report_.BeginArray("groups");
    for (int group = 1; group <= groupCount_; ++group) {
      const std::size_t start = offsets[2 * group];
      const Text groupText = start == engine::MatchResults::kUnset ? Text() : TextOf(start, offsets[2 * group + 1]);
      report_.BeginObject();
      Write("text", groupText);
      report_.Integer("position", offsets_.GroupByteOffset(position, matchText, groupText));
      report_.End();
    }
    report_.End();
    report_.End();
    ++count_;
    return report_.Error().empty();  // a report that cannot be written need not be made
  }

  std::uint64_t Count() const { return count_; }

 private:
  std::string TextOf(std::size_t start, std::size_t end) const {
    return offsets_.BytesOf(subject_.substr(start, end - start));
  }
  void Write(std::string_view key, const std::string& text) {
    if (bytes_ == SubjectBytes::Utf8) {
      report_.Utf8(key, text);
    } else {
      report_.Text(key, text);
    }
  }

  JsonReportWriter& report_;
  std::u16string_view subject_;
  SubjectOffsets offsets_;
  SubjectBytes bytes_;
  int groupCount_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace

int WriteMatchReport(const MatchRun& run, const MatchSubject& subject) {
  JsonReportWriter report(stdout, JsonLayout::Compact);
  report.Text("pattern", run.Pattern);
  report.BeginArray("matches");
  StreamedMatches matches(report, subject);
  std::u16string failure;
  const bool created =
      engine::StreamMatches(com::StringFromAnsi(run.Pattern), EngineOptions(run), *subject.Units, matches, failure);
  report.End();
  report.Number("count", matches.Count());
  report.Bool("created", created);
  if (!created) report.Text("error", com::AnsiFromString(failure));
  if (!report.Finish()) {
    std::fprintf(stderr, "velthorn-cli match: cannot write the report: %s\n", report.Error().c_str());
    std::clearerr(stdout);  // told here, with its reason
    return 1;
  }
  return created ? 0 : 1;
}

}  // namespace velthorn::cli
