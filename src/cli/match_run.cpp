// The options as the RegExp class sets them from its properties.
#include "cli/match_run.h"

#include <string>
#include <utility>

#include "posts/saved_page.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::cli {

engine::MatchOptions EngineOptions(const MatchRun& run) {
  engine::MatchOptions options;
  options.IgnoreCase = !run.CaseSensitive;
  options.Multiline = run.Multiline;
  options.Global = run.FindAll;
  options.Search.Engine = run.Engine;
  return options;
}

std::optional<MatchSubject> ReadMatchSubject(std::string_view page, const std::optional<Text>& charset) {
  std::u16string units;
  switch (posts::DecodeSavedPageUnits(page, charset, units)) {
    case posts::SavedPageDecoding::Refused: return std::nullopt;
    case posts::SavedPageDecoding::Recoded:
      return MatchSubject{std::make_shared<const engine::UnitString>(std::move(units)), SubjectBytes::Utf8};
    case posts::SavedPageDecoding::AsItStands: break;
  }
  return MatchSubject{com::SharedStringFromAnsi(page), SubjectBytes::CodePage936};
}

}  // namespace velthorn::cli
