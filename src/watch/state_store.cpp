// Opening a state file: its folder, its lock, the leftovers of killed runs, its text read and
// checked. The lock lives beside the final target, so that two links to one file share it.
#include "watch/state_store.h"

#include <system_error>

#include "runtime/whole_file.h"
#include "watch/file_replacement.h"
#include "watch/state_document.h"

namespace velthorn::watch {

StateStore::StateStore(std::string name) : file_(std::move(name), "the state file") {}

std::filesystem::path StateStore::LockFile() const { return file_.LockFile(); }

StateStore::Opening StateStore::Open(WatchState& state, std::chrono::milliseconds wait, std::string& problem) {
  Close();
  std::string reason;
  const std::string& name = file_.Name();
  if (!file_.Locate(problem)) return Opening::Refused;
  // A name that cannot be read (a folder, a FIFO, a device) is refused before a folder or a
  // lock is made beside it; the file itself is read only under the lock, as it is then.
  if (FileInPieces look; !look.Open(file_.Target(), kMaxStateBytes, reason) && !look.Missing()) {
    problem = "cannot read the state file " + name + ": " + reason;
    return Opening::Refused;
  }
  switch (file_.Take(wait, problem)) {
    case SharedFile::Taking::Taken: break;
    case SharedFile::Taking::Busy: return Opening::Busy;
    case SharedFile::Taking::Refused: return Opening::Refused;
  }

  // Read a piece at a time: a state of many threads is never in memory twice, as text and read.
  FileInPieces file;
  const bool readable = file.Open(file_.Target(), kMaxStateBytes, reason);
  if (!readable && !file.Missing()) {
    Close();
    problem = "cannot read the state file " + name + ": " + reason;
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
      problem = "cannot read the state file " + name + ": " + reason;
      return Opening::Refused;
    }
    // A file made by touch(1) (or emptied by `echo > FILE`) holds no state yet, as a missing one.
    if (!empty && !verdict.empty()) {
      Close();
      problem = "the state file " + name + " is refused and left as it is: " + verdict;
      return Opening::Refused;
    }
  }
  state = std::move(read);
  return Opening::Ready;
}

bool StateStore::Save(const WatchState& state, std::string& problem) {
  return file_.Replace(StateDocument(state, kMaxStateBytes, leftOut_), NewFileReaders::OwnerAlone, problem);
}

void StateStore::Close() { file_.Release(); }

}  // namespace velthorn::watch
