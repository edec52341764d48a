// The option's words and the engines they name, in one table.
#include "cli/regexp_engine_option.h"

#include <string>
#include <utility>

#include "runtime/command_line/option_checks.h"
#include "winapi/com/regexp_class.h"

namespace velthorn::cli {

namespace {

const std::pair<const char*, engine::MatchEngine> kEngines[] = {
    {"auto", engine::MatchEngine::kBacktrackingWithFallback},
    {"linear", engine::MatchEngine::kLinear},
    {"backtracking", engine::MatchEngine::kBacktrackingOnly},
};

}  // namespace

void AddRegexpEngineOption(CLI::App& app, engine::MatchEngine& engine) {
  app.add_option_function<std::string>(
         "--regexp-engine",
         [&engine](const std::string& word) {
           for (const auto& [name, named] : kEngines) {
             if (word == name) engine = named;
           }
         },
         "the engines the searches run on: auto (default: PCRE2, a search that takes too long handed to RE2), "
         "linear (RE2 wherever it can run the pattern) or backtracking (PCRE2 alone, within its limits)")
      ->type_name("auto|linear|backtracking")
      ->check(OneOf({"auto", "linear", "backtracking"}));
}

RegExpClassOn::RegExpClassOn(engine::MatchEngine engine) {
  if (engine == engine::MatchEngine::kBacktrackingWithFallback) return;
  registration_ = std::make_unique<com::ScopedClassRegistration>("VBScript.RegExp", com::RegExpClassFactory(engine));
}

}  // namespace velthorn::cli
