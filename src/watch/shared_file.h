// A file that watch reads and replaces while other runs may do the same: the state, the
// feed, the cookie jar. It is found where its name finally leads, without following a link
// someone else planted (file_location.h); a run holds its lock, FILE.lock beside it, from
// reading it to replacing it, so that no run's changes are lost to another's; and what a
// killed run left beside it is removed only then, while no other run can be writing it.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "watch/file_lock.h"
#include "watch/file_replacement.h"

namespace velthorn::watch {

class SharedFile {
 public:
  // `name` in UTF-8 as the user gave it; `what` names the file in messages ("the feed").
  SharedFile(std::string name, std::string what);

  enum class Taking {
    Taken,    // the lock is held: the file may be read and replaced
    Busy,     // another run held the lock for all of the wait, or an interruption came
    Refused,  // its name leads where it may not be followed, or its lock cannot be had
  };
  // Finds where the name finally leads (Target()); false when it may not be followed, with
  // the reason naming the file.
  bool Locate(std::string& problem);
  // Finds the file, makes its folder when it is missing, takes its lock (waiting up to
  // `wait`) and removes the leftovers of killed runs. Not Taken: `problem` says why, naming
  // the file, and no lock is held.
  Taking Take(std::chrono::milliseconds wait, std::string& problem);

  // Where the name finally leads; the file itself until Take found it.
  const std::filesystem::path& Target() const { return target_; }
  // The lock beside the target.
  std::filesystem::path LockFile() const;
  const std::string& Name() const { return name_; }
  const std::string& What() const { return what_; }

  // Replaces the file with the bytes (ReplaceWholeFile); only while taken. False with the
  // reason, naming the file.
  bool Replace(const std::string& bytes, NewFileReaders readers, std::string& problem);

  // Lets the lock go.
  void Release() { lock_.reset(); }

 private:
  std::string name_;
  std::string what_;
  std::filesystem::path target_;
  std::optional<FileLock> lock_;
};

// A path as UTF-8, for messages.
std::string Utf8Name(const std::filesystem::path& path);

}  // namespace velthorn::watch
