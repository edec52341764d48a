// A console shows bytes in its own code page, and making that UTF-8 (SetConsoleOutputCP)
// would leave the user's console so after the program ends and still fails on older
// systems. So the C library's descriptors of a console stream are pointed at a pipe, and a
// thread hands what arrives to WriteConsoleW, whole characters at a time. Output and error
// on the same console share one pipe, so their lines stay in the order they were written.
// The process's own standard handles keep the console, for the programs watch starts.
#include "cli/console_output_win.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "winapi/system/code_page_win.h"

namespace velthorn::cli {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The length of the bytes that end in whole UTF-8 sequences: a sequence cut by the end of a
// read waits for the rest.
std::size_t CompleteLength(const std::string& bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

void WriteCharacters(HANDLE console, const std::string& utf8) {
  const std::wstring wide = WideFromCodePage(CP_UTF8, utf8);
  constexpr std::size_t kPiece = 8192;  // older consoles refuse very long writes
  for (std::size_t at = 0; at < wide.size(); at += kPiece) {
    const DWORD count = static_cast<DWORD>(std::min(kPiece, wide.size() - at));
    DWORD written = 0;
    WriteConsoleW(console, wide.data() + at, count, &written, nullptr);
  }
}

}  // namespace

class ConsoleOutput::Relay {
 public:
  // Relays the descriptors (1, 2 or both) to the console of the first of them.
  explicit Relay(std::vector<int> descriptors) : descriptors_(std::move(descriptors)) {
    // Copies of the console's descriptors first: pointing a descriptor at the pipe closes the
    // console handle it had, which the other one may share.
    for (int descriptor : descriptors_) saved_.push_back(_dup(descriptor));
    if (saved_.front() < 0) return;
    console_ = reinterpret_cast<HANDLE>(_get_osfhandle(saved_.front()));
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return;
    const int pipe = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    if (pipe < 0) {
      CloseHandle(readEnd);
      CloseHandle(writeEnd);
      return;
    }
    for (std::size_t i = 0; i < descriptors_.size(); ++i) {
      if (saved_[i] < 0 || _dup2(pipe, descriptors_[i]) != 0) continue;
      // A program watch starts must not hold the pipe open, or the relay would wait for it.
      SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(descriptors_[i])), HANDLE_FLAG_INHERIT, 0);
      // _dup2 made the pipe the process's standard handle too; the programs watch starts
      // write in the console's own code page and get the console itself.
      SetStdHandle(descriptors_[i] == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
                   reinterpret_cast<HANDLE>(_get_osfhandle(saved_[i])));
    }
    _close(pipe);
    thread_ = std::thread([this, readEnd] { Forward(readEnd); });
  }

  ~Relay() {
    std::fflush(nullptr);
    // Putting the console back closes the pipe's last write end: the thread reads to its end.
    for (std::size_t i = 0; i < descriptors_.size(); ++i) {
      if (saved_[i] >= 0) _dup2(saved_[i], descriptors_[i]);
    }
    if (thread_.joinable()) thread_.join();
    for (int saved : saved_) {
      if (saved >= 0) _close(saved);
    }
  }

  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

 private:
  void Forward(HANDLE readEnd) {
    std::string pending;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) {
      pending.append(chunk, got);
      const std::size_t complete = CompleteLength(pending);
      WriteCharacters(console_, pending.substr(0, complete));
      pending.erase(0, complete);
    }
    if (!pending.empty()) WriteCharacters(console_, pending);  // a cut sequence: its replacement character
    CloseHandle(readEnd);
  }

  std::vector<int> descriptors_;
  std::vector<int> saved_;
  HANDLE console_ = nullptr;
  std::thread thread_;
};

ConsoleOutput::ConsoleOutput() {
  for (int descriptor : {0, 1, 2}) _setmode(descriptor, _O_BINARY);
  std::vector<int> relayed;
  if (IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {
    relayed.push_back(1);
    // Each write reaches the console at once, as it would without the relay.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  }
  if (IsConsole(GetStdHandle(STD_ERROR_HANDLE))) relayed.push_back(2);
  if (!relayed.empty()) relay_ = std::make_unique<Relay>(std::move(relayed));
}

ConsoleOutput::~ConsoleOutput() = default;

}  // namespace velthorn::cli
