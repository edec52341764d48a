// One run of velthorn-cli match: the pattern and the options it runs with, as the engine takes
// them, and the subject it runs over, for the JSON report and the replaced text alike.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/regexp_matcher.h"
#include "engine/unit_string.h"
#include "regex/subject_offsets.h"
#include "seams/text_types.h"

namespace velthorn::cli {

struct MatchRun {
  Text Pattern;  // code page 936, quote markers already replaced
  bool CaseSensitive = false;
  bool Multiline = true;
  bool FindAll = true;
  engine::MatchEngine Engine = engine::MatchEngine::kBacktrackingWithFallback;
};

engine::MatchOptions EngineOptions(const MatchRun& run);

// The subject's characters, and the bytes its texts and positions are told in: code page 936
// where the page stands as the window reads it (its own bytes), else UTF-8.
struct MatchSubject {
  std::shared_ptr<const engine::UnitString> Units;
  SubjectBytes Bytes = SubjectBytes::CodePage936;
};

// The page read in `charset`, else in the charset it declares (as posts reads a page), else as
// code page 936. None when the named charset is not one the page can be read in.
std::optional<MatchSubject> ReadMatchSubject(std::string_view page, const std::optional<Text>& charset);

}  // namespace velthorn::cli
