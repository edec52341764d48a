// The name is walked a folder at a time through descriptors (openat), each component looked
// at without following it (AT_SYMLINK_NOFOLLOW): a link's text is read only once the folder it
// stands in allows it to be followed, and then walked on in its place, as the kernel walks it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "runtime/owned_descriptor.h"
#include "watch/file_location.h"

namespace velthorn::watch {

namespace {

// As the kernel: more links than this on one walk is a loop.
constexpr int kMostLinksFollowed = 40;

std::deque<std::string> ComponentsOf(const std::filesystem::path& path) {
  std::deque<std::string> components;
  for (const std::filesystem::path& part : path.relative_path()) {
    if (!part.empty() && part != ".") components.push_back(part.string());
  }
  return components;
}

// A sticky folder that every user may write to, where only the owners of a link are trusted.
bool IsSharedFolder(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

std::string PathText(const std::vector<std::string>& folders) {
  std::string text;
  for (const std::string& folder : folders) text += "/" + folder;
  return text.empty() ? "/" : text;
}

}  // namespace

std::optional<std::filesystem::path> FinalTargetOf(const std::filesystem::path& file, std::string& problem) {
  std::filesystem::path absolute = file;
  if (file.is_relative()) {
    std::error_code error;
    absolute = std::filesystem::current_path(error) / file;
    if (error) {
      problem = "the current folder cannot be told: " + error.message();
      return std::nullopt;
    }
  }
  std::deque<std::string> rest = ComponentsOf(absolute);
  std::vector<std::string> walked;  // the folders from the root, none of them a link
  OwnedDescriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  int links = 0;
  while (!rest.empty() && folder.Get() >= 0) {
    const std::string name = rest.front();
    rest.pop_front();
    if (name == "..") {
      if (!walked.empty()) walked.pop_back();
      folder.Reset(::open(PathText(walked).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      continue;
    }
    struct stat entry {};
    if (::fstatat(folder.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      // Not there yet: the rest of the name is made where it puts it.
      walked.push_back(name);
      break;
    }
    if (S_ISLNK(entry.st_mode)) {
      struct stat holder {};
      if (::fstat(folder.Get(), &holder) == 0 && IsSharedFolder(holder) && entry.st_uid != ::geteuid() &&
          entry.st_uid != holder.st_uid) {
        problem = "the link " + PathText(walked) + (walked.empty() ? "" : "/") + name +
                  " stands in a folder that every user may write to and belongs to another user (uid " +
                  std::to_string(entry.st_uid) + "): it is not followed";
        return std::nullopt;
      }
      if (++links > kMostLinksFollowed) {
        problem = "its links lead round in a loop";
        return std::nullopt;
      }
      std::vector<char> text(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 255) + 1);
      const ssize_t length = ::readlinkat(folder.Get(), name.c_str(), text.data(), text.size());
      if (length < 0) {
        problem = "cannot read the link " + PathText(walked) + "/" + name + ": " + std::strerror(errno);
        return std::nullopt;
      }
      const std::filesystem::path target(std::string(text.data(), static_cast<std::size_t>(length)));
      std::deque<std::string> through = ComponentsOf(target);
      rest.insert(rest.begin(), through.begin(), through.end());
      if (target.is_absolute()) {
        walked.clear();
        folder.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      }
      continue;
    }
    walked.push_back(name);
    if (!S_ISDIR(entry.st_mode)) break;  // the file itself, or a name that goes on where it cannot
    folder.Reset(::openat(folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  std::filesystem::path target(PathText(walked));
  for (const std::string& name : rest) target /= name;
  return target;
}

}  // namespace velthorn::watch
