// Fuzz target: ShowPosts on random pages, over the recording test double, with the RegExp
// class held to each of its engines: the rows must be the same wherever PCRE2 alone lists
// them within its limits. Input: the page.
#include <vector>

#include "support/recording_window.h"
#include "engine/regexp_matcher.h"
#include "fuzz/fuzz_input.h"
#include "regex/show_posts.h"
#include "winapi/com/class_registry.h"
#include "winapi/com/regexp_class.h"

namespace {

using velthorn::Text;

// The rows ShowPosts lists with the engine, and whether it listed any.
std::vector<std::vector<Text>> RowsWith(engine::MatchEngine engine, const Text& page, bool& listed) {
  using namespace velthorn;
  const com::ScopedClassRegistration heldToTheEngine("VBScript.RegExp", com::RegExpClassFactory(engine));
  RecordingWindow window;
  const ScopedWindowOperations installed(window);
  const std::int32_t rows = ShowPosts(page);
  FUZZ_CHECK(rows >= 0);
  FUZZ_CHECK(window.Rows.size() == static_cast<std::size_t>(rows));
  FUZZ_CHECK(window.MessageBoxes.size() == (rows == 0 ? 1u : 0u));
  for (const auto& row : window.Rows) FUZZ_CHECK(row.size() == 4);
  listed = rows > 0;
  return window.Rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velthorn::fuzz::FuzzInput input(data, size);
  const Text page = input.TakeText();
  bool listed = false;
  bool backtrackingListed = false;
  const auto product = RowsWith(engine::MatchEngine::kBacktrackingWithFallback, page, listed);
  const auto linear = RowsWith(engine::MatchEngine::kLinear, page, listed);
  const auto backtracking = RowsWith(engine::MatchEngine::kBacktrackingOnly, page, backtrackingListed);
  FUZZ_CHECK(linear == product);
  if (backtrackingListed) FUZZ_CHECK(backtracking == product);
  return 0;
}
