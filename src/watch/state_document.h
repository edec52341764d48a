// The state file's text: a JSON object that says what it is ("velthornWatchState": 2) and
// holds an entry per thread address. Read by a streaming reader, written entry by entry, so
// that a state of many threads costs time and memory in proportion to its size.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "watch/watch_state.h"

namespace velthorn::watch {

inline constexpr int kStateVersion = 3;
// The member that names the document for what it is.
inline constexpr const char* kStateFormatKey = "velthornWatchState";

// Reads a state document into `state` (which it replaces). Gives why the text is not a state
// of ours ("it is not valid JSON", "the entry of ADDRESS is damaged", ...), or the empty text
// when it is one. Reads the current version and the earlier ones, which it brings up to date:
// the first knew posts by their cells (kept so until the thread's next round), and the first
// two kept an id of any length (a long one is read as its digest, as PostIds keeps it) and
// kept keys with a password or the "***" that stood for it (read without it, as
// KeptAddressOf keeps them).
std::string ReadStateDocument(std::string_view text, WatchState& state);

// The same, the text coming a piece at a time from `nextPiece`, which gives an empty piece at
// the end: the text is never in memory as a whole.
std::string ReadStateDocument(const std::function<std::string_view()>& nextPiece, WatchState& state);

// The document of the state, one thread a line, in the order of the addresses.
std::string StateDocument(const WatchState& state);

// The same within `bound` bytes: where the whole would be larger, each thread keeps only its
// newest remembered ids, as many as fit (the same number for every thread), and a thread that
// still does not fit is left out. `trimmed` tells whether anything was left out.
std::string StateDocument(const WatchState& state, std::size_t bound, bool& trimmed);

}  // namespace velthorn::watch
