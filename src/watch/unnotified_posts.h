// What a --notify command is told of a round, and what stays to be told: the posts that the
// commands of earlier rounds were not told for sure (they failed, ran too long or were
// ended), kept in each thread's entry, go to the next command before that round's own.
#pragma once

#include <cstddef>
#include <vector>

#include "watch/round_output.h"
#include "watch/watch_state.h"

namespace velthorn::watch {

// The threads as the command is told them: each report's posts are the thread's posts not
// yet told, then the round's own; `Earlier` says how many of each came from earlier rounds.
struct NotifyInput {
  std::vector<ThreadReport> Reports;
  std::vector<std::size_t> Earlier;
  std::size_t Count = 0;  // of posts, in all
};

NotifyInput NotifyInputOf(const WatchState& state, const std::vector<ThreadReport>& reports);

// The posts still to be told once the command ran: those it was told are no longer; when it
// was not told for sure, the round's own join those of earlier rounds.
void UpdateUnnotified(WatchState& state, const NotifyInput& input, bool told);

}  // namespace velthorn::watch
