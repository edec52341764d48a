// The order matters: the name is followed before anything is made beside it, the lock is
// held before the leftovers go, and the lock lies beside the final target, so that two links
// to one file share it.
#include "watch/shared_file.h"

#include <system_error>

#include "runtime/whole_file.h"
#include "watch/file_location.h"

namespace velthorn::watch {

std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

SharedFile::SharedFile(std::string name, std::string what)
    : name_(std::move(name)), what_(std::move(what)), target_(PathFromUtf8(name_)) {}

std::filesystem::path SharedFile::LockFile() const {
  std::filesystem::path lock = target_;
  lock += ".lock";
  return lock;
}

bool SharedFile::Locate(std::string& problem) {
  std::string reason;
  const std::optional<std::filesystem::path> target = FinalTargetOf(PathFromUtf8(name_), reason);
  if (!target) {
    problem = what_ + " " + name_ + " is refused: " + reason;
    return false;
  }
  target_ = *target;
  return true;
}

SharedFile::Taking SharedFile::Take(std::chrono::milliseconds wait, std::string& problem) {
  Release();
  if (!Locate(problem)) return Taking::Refused;
  std::string reason;
  if (target_.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(target_.parent_path(), error);
    if (error) {
      problem = "cannot make the folder " + Utf8Name(target_.parent_path()) + " of " + what_ + " " + name_ + ": " +
                error.message();
      return Taking::Refused;
    }
  }
  lock_ = FileLock::Take(LockFile(), wait, reason);
  if (!lock_) {
    if (reason == kLockHeldElsewhere) {
      problem = what_ + " " + name_ + " is in use: another run holds its lock " + Utf8Name(LockFile()) + " (waited " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + " seconds)";
      return Taking::Busy;
    }
    problem = "cannot lock " + what_ + " " + name_ + " (its lock " + Utf8Name(LockFile()) + "): " + reason;
    return Taking::Refused;
  }
  RemoveLeftoverTemporaryFiles(target_);
  return Taking::Taken;
}

bool SharedFile::Replace(const std::string& bytes, NewFileReaders readers, std::string& problem) {
  std::string reason;
  if (!ReplaceWholeFile(target_, bytes, reason, readers)) {
    problem = "cannot save " + what_ + " " + name_ + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace velthorn::watch
