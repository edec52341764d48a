// Whole files on Windows: wide names throughout, so that any Unicode file name opens whatever
// the machine's ANSI code page is; only disk files are read (a pipe, a console or a device is
// refused unless the caller takes streams), large ones through a mapped view. Standard input is read through its handle,
// untouched by the C library's text mode.
#include "runtime/whole_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "runtime/owned_handle_win.h"

namespace velthorn {

namespace {

constexpr std::size_t kMapFrom = std::size_t{64} << 10;

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The C library's words where there are such, so that messages read alike on both platforms;
// the system's English text otherwise (never the machine's own language: the command line
// speaks English).
std::string ErrorReason(DWORD error) {
  if (IsMissing(error)) return "No such file or directory";
  if (error == ERROR_ACCESS_DENIED) return "Permission denied";
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return "it is in use by another program";
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 ? std::string(text, length) : "Windows error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  return reason;
}

std::string KindReason(DWORD type) {
  if (type == FILE_TYPE_PIPE) return "it is a pipe, not a regular file";
  if (type == FILE_TYPE_CHAR) return "it is a device, not a regular file";
  return "it is not a regular file";
}

bool ReadHandle(HANDLE handle, std::size_t limit, const char*& mapped, std::size_t& mappedSize, std::string& read,
                std::string& problem) {
  std::size_t size = 0;
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  if (disk) {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(handle, &length)) {
      problem = ErrorReason(GetLastError());
      return false;
    }
    if (static_cast<std::uint64_t>(length.QuadPart) > limit) {
      problem = LargerThanReason(limit);
      return false;
    }
    size = static_cast<std::size_t>(length.QuadPart);
    LARGE_INTEGER position{};
    const LARGE_INTEGER none{};
    if (size >= kMapFrom && SetFilePointerEx(handle, none, &position, FILE_CURRENT) && position.QuadPart == 0) {
      const OwnedHandle mapping(CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr));
      if (mapping.Valid()) {
        // The view keeps the file open after both handles are closed.
        if (void* view = MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, size)) {
          mapped = static_cast<const char*>(view);
          mappedSize = size;
          return true;
        }
      }
    }
  }
  read.reserve(size);
  char chunk[1 << 16];
  while (read.size() <= limit) {
    DWORD got = 0;
    if (!ReadFile(handle, chunk, sizeof chunk, &got, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;  // the writer is done
      problem = ErrorReason(error);
      return false;
    }
    if (got == 0) break;
    read.append(chunk, got);
  }
  if (read.size() > limit) {
    problem = LargerThanReason(limit);
    read.clear();
    return false;
  }
  return true;
}

}  // namespace

WholeFile::~WholeFile() { Release(); }

void WholeFile::Release() {
  if (mapped_ != nullptr) UnmapViewOfFile(mapped_);
  mapped_ = nullptr;
  mappedSize_ = 0;
  read_.clear();
  missing_ = false;
}

namespace {

// The handle of the file, looked at before it is opened and again through the open handle;
// none otherwise, with the reason.
HANDLE OpenChecked(const std::filesystem::path& file, Opening opening, bool& missing, std::string& problem) {
  missing = false;
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    missing = IsMissing(error);
    problem = ErrorReason(error);
    return nullptr;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    problem = "it is a directory";
    return nullptr;
  }
  OwnedHandle opened(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!opened.Valid()) {
    const DWORD error = GetLastError();
    missing = IsMissing(error);
    problem = ErrorReason(error);
    return nullptr;
  }
  const DWORD type = GetFileType(opened.Get());
  const bool stream = type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
  if (type != FILE_TYPE_DISK && !(stream && opening == Opening::FileOrStream)) {
    problem = KindReason(type);
    return nullptr;
  }
  return opened.Release();
}

}  // namespace

bool WholeFile::Read(const std::filesystem::path& file, std::size_t limit, std::string& problem, Opening opening) {
  Release();
  const OwnedHandle opened(OpenChecked(file, opening, missing_, problem));
  if (!opened.Valid()) return false;
  return ReadHandle(opened.Get(), limit, mapped_, mappedSize_, read_, problem);
}

FileInPieces::~FileInPieces() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool FileInPieces::Open(const std::filesystem::path& file, std::size_t limit, std::string& problem) {
  const HANDLE opened = OpenChecked(file, Opening::RegularFileOnly, missing_, problem);
  if (opened == nullptr) return false;
  handle_ = reinterpret_cast<std::intptr_t>(opened);
  limit_ = limit;
  LARGE_INTEGER length{};
  if (GetFileSizeEx(opened, &length) && static_cast<std::uint64_t>(length.QuadPart) > limit) {
    problem = LargerThanReason(limit);
    return false;
  }
  return true;
}

long long FileInPieces::Read(char* buffer, std::size_t size, std::string& problem) {
  if (handle_ == -1) return 0;
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, wanted, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    problem = ErrorReason(error);
    return -1;
  }
  done_ += got;
  if (done_ > limit_) {  // a file that grew since it was looked at
    problem = LargerThanReason(limit_);
    return -1;
  }
  return got;
}

bool WholeFile::ReadStandardInput(std::size_t limit, std::string& problem) {
  Release();
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return true;  // no standard input: nothing in it
  return ReadHandle(input, limit, mapped_, mappedSize_, read_, problem);
}

}  // namespace velthorn
