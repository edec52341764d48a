// The engine that one run of a test program holds the "VBScript.RegExp" class to:
// velthorn_regexp_engine_variants (tests/CMakeLists.txt) runs every case of some programs once
// more on the linear engine and once on PCRE2 alone, naming the engine in the run's
// VELTHORN_REGEXP_ENGINE ("linear", "backtracking"); the Windows cross-check runs some on the
// system's class (VELTHORN_REGEXP_CLASS=system). A program built with
// regexp_engine_of_the_run_environment.cpp registers that class for its whole run in the
// class table.
#pragma once

#include <memory>

#include "engine/regexp_matcher.h"
#include "winapi/com/class_registry.h"

namespace velthorn::testing {

// While it lives, "VBScript.RegExp" is the class of this run (nothing changes for the
// product's).
class RegExpClassOfTheRun {
 public:
  RegExpClassOfTheRun();

 private:
  std::unique_ptr<com::ScopedClassRegistration> registration_;
};

// The engine of this run; kBacktrackingWithFallback (the product's) unless a variant names one.
engine::MatchEngine EngineOfTheRun();

// The search of this run's engine, for a test that runs the engine itself.
engine::SearchChoice SearchOfTheRun(std::size_t linePartsFromUnits = engine::kLinePartsFromUnits);

// The same engine as velthorn-cli's --regexp-engine names it: "auto", "linear" or "backtracking".
const char* EngineOptionOfTheRun();

// Whether the system's class serves this run (the cross-check under Wine; never elsewhere).
bool SystemClassServesTheRun();

}  // namespace velthorn::testing
