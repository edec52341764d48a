// Opening a state file: its folder, its lock, the leftovers of killed runs, its text read and
// checked. The lock lives beside the final target, so that two links to one file share it.
#include "watch/state_store.h"

#include <system_error>

#include "app/runtime/whole_file.h"
#include "watch/file_replacement.h"
#include "watch/state_document.h"

namespace velthorn::watch {

namespace {

std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace

StateStore::StateStore(std::string name) : name_(std::move(name)), path_(PathFromUtf8(name_)) {}

std::filesystem::path StateStore::LockFile() const {
  std::filesystem::path lock = FinalTarget(path_);
  lock += ".lock";
  return lock;
}

StateStore::Opening StateStore::Open(WatchState& state, std::chrono::milliseconds wait, std::string& problem) {
  Close();
  const std::filesystem::path target = FinalTarget(path_);
  if (target.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
      problem = "cannot make the folder " + Utf8Name(target.parent_path()) + " of the state file " + name_ + ": " +
                error.message();
      return Opening::Refused;
    }
  }
  std::string reason;
  lock_ = FileLock::Take(LockFile(), wait, reason);
  if (!lock_) {
    if (reason == kLockHeldElsewhere) {
      problem = "the state file " + name_ + " is in use: another run holds its lock " + Utf8Name(LockFile()) +
                " (waited " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
                " seconds)";
      return Opening::Busy;
    }
    problem = "cannot lock the state file " + name_ + " (its lock " + Utf8Name(LockFile()) + "): " + reason;
    return Opening::Refused;
  }
  RemoveLeftoverTemporaryFiles(path_);

  WholeFile bytes;
  const bool readable = bytes.Read(path_, kMaxStateBytes, reason);
  if (!readable && !bytes.Missing()) {
    Close();
    problem = "cannot read the state file " + name_ + ": " + reason;
    return Opening::Refused;
  }
  WatchState read;
  // A file made by touch(1) holds no state yet, as a missing one.
  if (readable && !bytes.Bytes().empty()) {
    reason = ReadStateDocument(bytes.Bytes(), read);
    if (!reason.empty()) {
      Close();
      problem = "the state file " + name_ + " is refused and left as it is: " + reason;
      return Opening::Refused;
    }
  }
  state = std::move(read);
  return Opening::Ready;
}

bool StateStore::Save(const WatchState& state, std::string& problem) {
  std::string reason;
  if (!ReplaceWholeFile(path_, StateDocument(state), reason)) {
    problem = "cannot save the state file " + name_ + ": " + reason;
    return false;
  }
  return true;
}

void StateStore::Close() { lock_.reset(); }

}  // namespace velthorn::watch
