// --regexp-engine auto|linear|backtracking of posts and match: which engines their runs use.
// auto, the default, is the window's: PCRE2, a search that takes too long handed to the
// linear-time engine (RE2); linear runs every search on RE2 wherever it can run the pattern;
// backtracking runs PCRE2 alone within its limits. For comparing the engines on a page (the
// tests run every case of these commands on each).
#pragma once

#include <CLI/CLI.hpp>

#include <memory>

#include "engine/regexp_matcher.h"
#include "winapi/com/class_registry.h"

namespace velthorn::cli {

// Adds the option to the command; `engine` receives the choice once the command line is parsed.
void AddRegexpEngineOption(CLI::App& app, engine::MatchEngine& engine);

// While it lives, the "VBScript.RegExp" objects of the program run on `engine` (nothing
// changes for the window's choice).
class RegExpClassOn {
 public:
  explicit RegExpClassOn(engine::MatchEngine engine);

 private:
  std::unique_ptr<com::ScopedClassRegistration> registration_;
};

}  // namespace velthorn::cli
