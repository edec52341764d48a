// The replacement on Windows: CreateFileW with CREATE_NEW creates the temporary file
// exclusively under a random name, FlushFileBuffers puts it on the disk, and MoveFileExW
// replaces the target with it, writing through. The new file takes the folder's permissions.
#include <windows.h>

#include <random>
#include <system_error>

#include "watch/file_replacement.h"

namespace velthorn::watch {

namespace {

std::string SystemErrorText(DWORD code) { return std::error_code(static_cast<int>(code), std::system_category()).message(); }

class OwnedFile {
 public:
  explicit OwnedFile(HANDLE handle) : handle_(handle) {}
  ~OwnedFile() { Close(); }
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  HANDLE Get() const { return handle_; }
  // Forgets the handle before closing it, so the destructor's later call does nothing. Closing an
  // empty owner counts as success.
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

std::wstring RandomPart() {
  static const wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device source;
  std::wstring part;
  for (int index = 0; index < 8; ++index) part += kDigits[source() % 36];
  return part;
}

// Empty content succeeds without a write. A write that moves no bytes counts as failure, or the
// loop would never end.
bool WriteAll(HANDLE file, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    DWORD count = 0;
    // WriteFile takes a 32-bit length, so larger content goes in pieces of at most 1 GiB: 2.5 GiB
    // is written as 1, 1 and 0.5.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, DWORD{1} << 30));
    if (!WriteFile(file, bytes.data() + written, chunk, &count, nullptr) || count == 0) return false;
    written += count;
  }
  return true;
}

}  // namespace

bool ReplaceWholeFile(const std::filesystem::path& target, const std::string& bytes, std::string& problem,
                      NewFileReaders) {
  // The temporary file stands beside the target, so the move stays within one volume; a bare file
  // name means the current folder.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::wstring base = (folder / target.filename()).wstring() + std::filesystem::path(kTemporaryInfix).wstring();
  std::wstring temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = base + RandomPart();
    created = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a name already taken is worth another random one; any other error ends the tries and is
    // reported below.
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (created == INVALID_HANDLE_VALUE) {
    problem = SystemErrorText(GetLastError());
    return false;
  }
  OwnedFile written(created);
  bool done = WriteAll(written.Get(), bytes) && FlushFileBuffers(written.Get());
  // Close comes first in the expression so that it runs even after a failed write. The file was
  // opened without sharing, so neither the move nor the deletion below could work while this
  // handle is open.
  done = written.Close() && done;
  if (done) {
    done = MoveFileExW(temporary.c_str(), target.wstring().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!done) {
    // The reason is read before DeleteFileW, which may set an error code of its own.
    problem = SystemErrorText(GetLastError());
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace velthorn::watch
