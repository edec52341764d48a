// The state file of --state, shared by every run that names it (an --every watch and a cron
// line, say): a run holds the lock beside the file for the whole of a round, reads the state
// as the file has it then and replaces the file before letting go, so that no post is
// reported by two runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "watch/shared_file.h"
#include "watch/watch_state.h"

namespace velthorn::watch {

// The largest state file read.
inline constexpr std::size_t kMaxStateBytes = std::size_t{256} << 20;

class StateStore {
 public:
  explicit StateStore(std::string name);  // the file's name in UTF-8, as the user gave it

  enum class Opening {
    Ready,    // locked, `state` holds the file's state (empty for a missing or empty file)
    Busy,     // another run held the lock for all of the wait, or an interruption came
    Refused,  // the file cannot be read, or is not a state of ours: it must be left alone
  };
  // Finds the file where its name finally leads (a link planted in a folder that others may
  // write to is refused), makes its folder when it is missing, takes the lock (waiting up to
  // `wait`), removes what killed runs left and reads the state. Not Ready: `problem` says why,
  // and no lock is held.
  Opening Open(WatchState& state, std::chrono::milliseconds wait, std::string& problem);

  // Replaces the file with the state; only while open. False with the reason. A state whose
  // document would pass kMaxStateBytes is written with the oldest remembered ids of its
  // threads left out (see StateDocument), so that the next run can read it: LeftOut() tells.
  bool Save(const WatchState& state, std::string& problem);
  bool LeftOut() const { return leftOut_; }

  // Lets the lock go.
  void Close();

  // The lock file: beside the file that the name finally names.
  std::filesystem::path LockFile() const;

 private:
  SharedFile file_;
  bool leftOut_ = false;
};

}  // namespace velthorn::watch
