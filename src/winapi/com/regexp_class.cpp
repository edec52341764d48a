// The RegExp object keeps its four properties; each Execute, Replace or Test compiles the
// pattern as it then stands and runs it once. A call that fails says why through the
// thread's error information, as the system's class does.
#include "winapi/com/regexp_class.h"

#include <optional>
#include <string>

#include "engine/regexp_matcher.h"
#include "engine/regexp_replace.h"
#include "winapi/com/member_name.h"
#include "winapi/com/regexp_results.h"

namespace com {

namespace {

// Serves late-bound property and method calls by comparing member names, and keeps the pattern and
// options between calls. Execute, Replace and Test all go through Run, which hands the current
// state to the engine and returns shared results for a collection, a replaced text or a yes or no.
// An unknown name or a wrong argument count returns false without an error description, while a
// failed run or replacement sets one first. Nothing here locks the state.
class RegExpObject final : public DispatchObject {
 public:
  explicit RegExpObject(const engine::SearchChoice& search) { options_.Search = search; }

  bool GetProperty(std::string_view member, std::span<const Variant> arguments, Variant& result) override {
    if (!arguments.empty()) return false;
    if (SameName(member, "Pattern")) {
      result = pattern_;
    } else if (bool* flag = Flag(member)) {
      result = *flag;
    } else {
      return false;
    }
    return true;
  }

  bool PutProperty(std::string_view member, const Variant& value) override {
    if (SameName(member, "Pattern")) {
      pattern_ = value.AsString();
    } else if (bool* flag = Flag(member)) {
      *flag = value.AsBool();
    } else {
      return false;
    }
    return true;
  }

  bool CallMethod(std::string_view member, std::span<const Variant> arguments, Variant& result) override {
    if (SameName(member, "Execute") && arguments.size() == 1) {
      auto results = Run(arguments[0], options_.Global);
      if (!results) return false;
      // The collection receives the results alone, with no reference to this object.
      result = Variant(CreateMatchCollection(std::move(results)));
      return true;
    }
    if (SameName(member, "Replace") && arguments.size() == 2) {
      auto results = Run(arguments[0], options_.Global);
      if (!results) return false;
      std::u16string failure;
      // The optional keeps an empty replaced text, which is a success, apart from a failure.
      std::optional<std::u16string> replaced = engine::ReplaceMatches(*results, arguments[1].AsStringView(), failure);
      if (!replaced) {
        SetErrorDescription(std::move(failure));
        return false;
      }
      result = std::move(*replaced);
      return true;
    }
    if (SameName(member, "Test") && arguments.size() == 1) {
      // One match settles the answer, so Global is overridden with false.
      auto results = Run(arguments[0], false);
      if (!results) return false;
      result = results->MatchCount() > 0;
      return true;
    }
    return false;
  }

 private:
  // Returns a pointer into options_, so reading and writing share one list of names; null means
  // that the name is no flag.
  bool* Flag(std::string_view member) {
    if (SameName(member, "IgnoreCase")) return &options_.IgnoreCase;
    if (SameName(member, "Multiline")) return &options_.Multiline;
    if (SameName(member, "Global")) return &options_.Global;
    return nullptr;
  }

  // The matches, or null with the reason given to the caller's error information.
  std::shared_ptr<const engine::MatchResults> Run(const Variant& subject, bool global) const {
    // Works on a copy, so that Test's override does not change the Global property a script reads
    // back.
    engine::MatchOptions options = options_;
    options.Global = global;
    std::u16string failure;
    auto results = engine::FindMatches(pattern_, options, subject.AsSharedString(), failure);
    // Null means failure only: a run without matches gives results whose MatchCount is 0.
    if (!results) SetErrorDescription(std::move(failure));
    return results;
  }

  std::u16string pattern_;
  engine::MatchOptions options_;
};

}  // namespace

std::shared_ptr<DispatchObject> CreateRegExpObject() { return CreateRegExpObject(engine::SearchChoice{}); }

std::shared_ptr<DispatchObject> CreateRegExpObject(const engine::SearchChoice& search) {
  return std::make_shared<RegExpObject>(search);
}

namespace {

// A ClassFactory is a plain function pointer without parameters and cannot carry the engine, so
// each engine gets its own instantiation.
template <engine::MatchEngine kEngine>
std::shared_ptr<DispatchObject> CreateRegExpObjectOn() {
  return CreateRegExpObject(engine::SearchChoice{.Engine = kEngine});
}

}  // namespace

ClassFactory RegExpClassFactory(engine::MatchEngine engine) {
  switch (engine) {
    case engine::MatchEngine::kLinear: return &CreateRegExpObjectOn<engine::MatchEngine::kLinear>;
    case engine::MatchEngine::kBacktrackingOnly: return &CreateRegExpObjectOn<engine::MatchEngine::kBacktrackingOnly>;
    // Leaves the switch for the return below, which also covers a value outside the enumerators,
    // so the factory is never null.
    case engine::MatchEngine::kBacktrackingWithFallback: break;
  }
  return &CreateRegExpObjectOn<engine::MatchEngine::kBacktrackingWithFallback>;
}

}  // namespace com
