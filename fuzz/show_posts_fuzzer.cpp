// Fuzz target: ShowPosts on random pages, over the recording test double. Input: the page.
#include "app/recording/recording_window.h"
#include "fuzz/fuzz_input.h"
#include "regex/show_posts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velthorn;
  fuzz::FuzzInput input(data, size);
  const Text page = input.TakeText();
  RecordingWindow window;
  const ScopedWindowOperations installed(window);
  const std::int32_t rows = ShowPosts(page);
  FUZZ_CHECK(rows >= 0);
  FUZZ_CHECK(window.Rows.size() == static_cast<std::size_t>(rows));
  FUZZ_CHECK(window.MessageBoxes.size() == (rows == 0 ? 1u : 0u));
  for (const auto& row : window.Rows) FUZZ_CHECK(row.size() == 4);
  return 0;
}
