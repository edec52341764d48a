// Opening a state file: its folder, its lock, the leftovers of killed runs, its text read and
// checked. The lock lives beside the final target, so that two links to one file share it.
#include "watch/state_store.h"

#include <system_error>

#include "runtime/whole_file.h"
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
  std::string reason;
  // A name that cannot be read (a folder, a FIFO, a device) is refused before a folder or a
  // lock is made beside it; the file itself is read only under the lock, as it is then.
  if (FileInPieces look; !look.Open(path_, kMaxStateBytes, reason) && !look.Missing()) {
    problem = "cannot read the state file " + name_ + ": " + reason;
    return Opening::Refused;
  }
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

  // Read a piece at a time: a state of many threads is never in memory twice, as text and read.
  FileInPieces file;
  const bool readable = file.Open(path_, kMaxStateBytes, reason);
  if (!readable && !file.Missing()) {
    Close();
    problem = "cannot read the state file " + name_ + ": " + reason;
    return Opening::Refused;
  }
  WatchState read;
  if (readable) {
    std::string piece(std::size_t{1} << 16, '\0');
    bool empty = true;  // nothing but white space so far
    bool failed = false;
    const auto next = [&]() -> std::string_view {
      const long long got = file.Read(piece.data(), piece.size(), reason);
      failed = failed || got < 0;
      const std::string_view bytes =
          got > 0 ? std::string_view(piece.data(), static_cast<std::size_t>(got)) : std::string_view();
      empty = empty && bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
      return bytes;
    };
    const std::string verdict = ReadStateDocument(next, read);
    if (failed) {
      Close();
      problem = "cannot read the state file " + name_ + ": " + reason;
      return Opening::Refused;
    }
    // A file made by touch(1) (or emptied by `echo > FILE`) holds no state yet, as a missing one.
    if (!empty && !verdict.empty()) {
      Close();
      problem = "the state file " + name_ + " is refused and left as it is: " + verdict;
      return Opening::Refused;
    }
  }
  state = std::move(read);
  return Opening::Ready;
}

bool StateStore::Save(const WatchState& state, std::string& problem) {
  std::string reason;
  if (!ReplaceWholeFile(path_, StateDocument(state, kMaxStateBytes, leftOut_), reason)) {
    problem = "cannot save the state file " + name_ + ": " + reason;
    return false;
  }
  return true;
}

void StateStore::Close() { lock_.reset(); }

}  // namespace velthorn::watch
