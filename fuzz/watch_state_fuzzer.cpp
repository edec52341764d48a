// Fuzz target: the reader of watch's state file. Input: the file's bytes. Whatever they are,
// the reader gives a state or a reason, never a crash, and a refused text leaves the state
// as it was; a state it gives is written and read back as it was, and written within a bound
// (any that the empty state fits in) it is still a state the reader takes.
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "watch/state_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velthorn::watch::WatchState;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const WatchState before{{"http://forum/before.html", {2, "http://forum/before-2.html", {"post_1"}, {}}}};
  WatchState state = before;
  if (!velthorn::watch::ReadStateDocument(text, state).empty()) {
    FUZZ_CHECK(state == before);
    return 0;
  }
  WatchState again;
  FUZZ_CHECK(velthorn::watch::ReadStateDocument(velthorn::watch::StateDocument(state), again).empty());
  FUZZ_CHECK(again == state);
  const std::size_t bound = velthorn::watch::StateDocument({}).size() + size % 2048;
  bool trimmed = false;
  const std::string fitted = velthorn::watch::StateDocument(state, bound, trimmed);
  FUZZ_CHECK(fitted.size() <= bound);
  WatchState within;
  FUZZ_CHECK(velthorn::watch::ReadStateDocument(fitted, within).empty());
  return 0;
}
