// Read from the run's environment.
#include "support/regexp_engine_of_the_run.h"

#include <cstdlib>
#include <string_view>

#include "winapi/com/class_registry.h"
#include "winapi/com/regexp_class.h"
#ifdef _WIN32
#include "winapi/com/regexp_choice_win.h"
#endif

namespace velthorn::testing {

namespace {

// Two environment variables decide what serves "VBScript.RegExp" in this process and which engine
// tests ask for. They are read afresh on each call, and an unset one reads as empty text, which
// selects the default. The engine's answer feeds the registration, the search choice and the
// command-line name alike, so the three agree while the environment stays unchanged.
std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

RegExpClassOfTheRun::RegExpClassOfTheRun() {
#ifdef _WIN32
  // The system's class is asked about first, so it wins even when an engine is named as well.
  if (SystemClassServesTheRun()) {
    registration_ = std::make_unique<com::ScopedClassRegistration>("VBScript.RegExp", &com::CreateSystemRegExpObject);
    return;
  }
#endif
  // For the default engine registration_ stays null and the class table is left alone.
  if (EngineOfTheRun() == engine::MatchEngine::kBacktrackingWithFallback) return;
  registration_ =
      std::make_unique<com::ScopedClassRegistration>("VBScript.RegExp", com::RegExpClassFactory(EngineOfTheRun()));
}

engine::MatchEngine EngineOfTheRun() {
  const std::string_view named = Variable("VELTHORN_REGEXP_ENGINE");
  // Names match exactly; "Linear" or a misspelling falls through to the default engine.
  if (named == "linear") return engine::MatchEngine::kLinear;
  if (named == "backtracking") return engine::MatchEngine::kBacktrackingOnly;
  return engine::MatchEngine::kBacktrackingWithFallback;
}

engine::SearchChoice SearchOfTheRun(std::size_t linePartsFromUnits) {
  return {.Engine = EngineOfTheRun(), .LinePartsFromUnits = linePartsFromUnits};
}

const char* EngineOptionOfTheRun() {
  switch (EngineOfTheRun()) {
    case engine::MatchEngine::kLinear: return "linear";
    case engine::MatchEngine::kBacktrackingOnly: return "backtracking";
    case engine::MatchEngine::kBacktrackingWithFallback: break;
  }
  return "auto";
}

bool SystemClassServesTheRun() {
#ifdef _WIN32
  return Variable("VELTHORN_REGEXP_CLASS") == "system";
#else
  return false;
#endif
}

}  // namespace velthorn::testing
