// The real window under Wine: velthorn.exe starts against the demo forum, 按钮1 is pressed
// by message, the list is read back from the program, the clock ticks, a screenshot of the
// window is kept, and Esc ends the program. During a slow fetch the window goes on (the
// clock, Esc, the other button), and against a forum that never answers it still opens. Its
// command line (--version, --help, a usage error) answers without a window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "seams/window_operations.h"
#include "runtime/win32/win32_text.h"

namespace velthorn {
namespace {

// CMake gives POSIX paths; under Wine the root of the POSIX file system is drive Z:.
std::filesystem::path SystemPath(const char* path) {
  std::string name = path;
  if (!name.empty() && name.front() == '/') name = "Z:" + name;
  return std::filesystem::path(name).make_preferred();
}

bool WaitFor(const std::function<bool()>& done, DWORD limitMs) {
  for (DWORD waited = 0; waited < limitMs; waited += 50) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

// The text of a window of the program; empty when its thread does not answer within a second.
std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, nullptr);
  return text;
}

// Where the program's standard output and error go: as the test's own go, into files, or
// nowhere (as when Explorer starts a window program).
enum class Streams { Inherited, Files, None };

// The program under test, ended on every way out of the test.
class RunningProgram {
 public:
  // Runs with the environment of the test, which the caller may have added to. With
  // Streams::Files, the outputs go to `outputs`.out and `outputs`.err.
  explicit RunningProgram(const std::filesystem::path& program, const std::wstring& arguments = {},
                          Streams streams = Streams::Inherited, const std::filesystem::path& outputs = {}) {
    std::wstring commandLine = L"\"" + program.wstring() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE out = nullptr, err = nullptr;
    if (streams == Streams::Files) {
      SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
      out = CreateFileW((outputs.wstring() + L".out").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                        CREATE_ALWAYS, 0, nullptr);
      err = CreateFileW((outputs.wstring() + L".err").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                        CREATE_ALWAYS, 0, nullptr);
    }
    if (streams != Streams::Inherited) {
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdOutput = out;
      startup.hStdError = err;
    }
    const std::wstring folder = program.parent_path().wstring();
    started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, streams == Streams::Files, 0,
                              nullptr, folder.c_str(), &startup, &process_) != 0;
    for (HANDLE file : {out, err}) {
      if (file != nullptr && file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }
  ~RunningProgram() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const { return started_; }
  HANDLE Process() const { return process_.hProcess; }
  DWORD Id() const { return process_.dwProcessId; }
  // The exit code once the program has ended within the limit, or -1.
  long WaitForExit(DWORD limitMs) const {
    if (WaitForSingleObject(process_.hProcess, limitMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION process_{};
};

// A list cell of another process: the list view writes the text into that process's memory.
std::wstring RemoteCellText(HANDLE process, HWND list, int row, int column) {
  struct Request {
    LVITEMW Item;
    wchar_t Text[512];
  };
  auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(Request), MEM_COMMIT | MEM_RESERVE,
                                                   PAGE_READWRITE));
  if (remote == nullptr) return L"<no memory>";
  Request request{};
  request.Item.iSubItem = column;
  request.Item.cchTextMax = 512;
  request.Item.pszText = reinterpret_cast<wchar_t*>(remote + offsetof(Request, Text));
  WriteProcessMemory(process, remote, &request, sizeof request, nullptr);
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
  ReadProcessMemory(process, remote, &request, sizeof request, nullptr);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return request.Text;
}

// The window as the screen shows it, as a 24-bit BMP file.
bool SaveWindowPicture(HWND window, const std::filesystem::path& file) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up rows, as BMP files keep them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool saved = false;
  if (picture != nullptr) {
    HGDIOBJ previous = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    info.bmiHeader.biSizeImage = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + info.bmiHeader.biSizeImage;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), info.bmiHeader.biSizeImage);
    saved = out.good();
    SelectObject(memory, previous);
    DeleteObject(picture);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return saved;
}

HWND Control(HWND window, ControlId id) { return GetDlgItem(window, static_cast<int>(id)); }

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A visible top-level window of the process with that class (and caption, when given).
HWND WindowOfProcess(DWORD process, const wchar_t* className, const wchar_t* caption = nullptr) {
  struct Search {
    DWORD Process;
    const wchar_t* ClassName;
    const wchar_t* Caption;
    HWND Found;
  } search{process, className, caption, nullptr};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (owner != search.Process || !IsWindowVisible(window) || std::wstring(name) != search.ClassName) return TRUE;
        if (search.Caption != nullptr && WindowText(window) != search.Caption) return TRUE;
        search.Found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// The list's row count; -1 when the program's window thread does not answer within a second.
int RowCount(HWND list) {
  DWORD_PTR rows = 0;
  if (!SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 1000, &rows)) return -1;
  return static_cast<int>(rows);
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
std::string Utf8Of(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

// velthorn.exe in a folder of its own, beside a 配置.ini that names the two thread addresses.
class VelthornWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* forum = std::getenv("VELTHORN_DEMO_FORUM");
    ASSERT_TRUE(forum != nullptr && *forum != '\0') << "VELTHORN_DEMO_FORUM (the demo forum's address) is not set";
    forum_ = forum;
    // The forum server's own paths (/slow/, /fault/) beside the demo forum's /forum/.
    server_ = forum_.substr(0, forum_.rfind('/'));
  }

  // Starts the program with these thread addresses (and arguments) and waits for its window
  // to open.
  void Start(const std::string& address1, const std::string& address2, DWORD limitMs = 60000,
             const std::wstring& arguments = {}) {
    const std::filesystem::path folder =
        SystemPath(VELTHORN_GUI_TEST_DIR) / Wide(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / L"velthorn.exe";
    ASSERT_TRUE(CopyFileW(SystemPath(VELTHORN_WINDOW_PROGRAM).c_str(), program.c_str(), FALSE));
    {
      std::ofstream config(folder / L"配置.ini", std::ios::binary);
      config << TextFromWide(L"[帖子1]\r\n网址1=") << address1 << TextFromWide(L"\r\n[帖子2]\r\n网址2=") << address2
             << "\r\n";
    }
    program_.emplace(program, arguments);
    ASSERT_TRUE(program_->Started());
    ASSERT_TRUE(WaitFor([&] { return (window_ = WindowOfProcess(program_->Id(), L"VelthornMainWindow")) != nullptr; },
                        limitMs))
        << "the window did not open";
  }
  void StartOnTheDemoForum() { Start(forum_ + "/thread-202-1.html", forum_ + "/thread-305-1.html"); }

  HWND Item(ControlId id) const { return Control(window_, id); }
  std::wstring Cell(int row, int column) const {
    return RemoteCellText(program_->Process(), Item(ControlId::超级列表框1), row, column);
  }
  void Click(ControlId button) const { PostMessageW(Item(button), BM_CLICK, 0, 0); }
  void SetText(ControlId edit, const std::string& text) const {
    const std::wstring wide = Wide(text);
    SendMessageTimeoutW(Item(edit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG, 5000,
                        nullptr);
  }
  bool WaitForRows(int rows, DWORD limitMs) const {
    return WaitFor([&] { return RowCount(Item(ControlId::超级列表框1)) == rows; }, limitMs);
  }
  // The rows of thread 305's last page (the demo forum's), as 按钮2 lists them.
  void ExpectThread305sRows() const {
    ASSERT_EQ(RowCount(Item(ControlId::超级列表框1)), 5);
    EXPECT_EQ(Cell(0, 0), L"足少阴肾经");
    EXPECT_EQ(Cell(4, 1), L"郑浩然");
  }
  // The server's answer for the path, given only after that long.
  std::string SlowPage(DWORD answersAfterMs, const std::string& path) const {
    return server_ + "/slow/" + std::to_string(answersAfterMs / 1000) + path;
  }
  bool MessageBoxIsOpen() const { return WindowOfProcess(program_->Id(), L"#32770", L"信息：") != nullptr; }

  std::string forum_;
  std::string server_;
  std::optional<RunningProgram> program_;
  HWND window_ = nullptr;
};

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A window program has no console: what its command line says goes where its standard output
// and error lead (a pipe, a file), and into a box where they lead nowhere.
TEST(VelthornCommandLine, TheVersionHelpAndAUsageErrorGoToTheStreamsOrElseIntoABox) {
  const std::filesystem::path program = SystemPath(VELTHORN_WINDOW_PROGRAM);
  const std::filesystem::path folder = SystemPath(VELTHORN_GUI_TEST_DIR) / L"command-line";
  std::filesystem::create_directories(folder);
  struct Case {
    std::wstring Arguments;
    long ExitStatus;
    std::string Out, Err;
  };
  const std::string version = std::string("velthorn ") + VELTHORN_PROJECT_VERSION + "\n";
  const Case cases[] = {
      {L"--version", 0, version, ""},
      {L"--help", 0, "usage: velthorn [--first-page-limits CONNECT,RECEIVE,TOTAL]\n  Opens the window.", ""},
      {L"--first-page-limits 1000,1000", 2, "",
       "velthorn: --first-page-limits takes three whole numbers of milliseconds, CONNECT,RECEIVE,TOTAL, not "
       "'1000,1000'\nTry 'velthorn --help'.\n"},
      {L"--bogus", 2, "", "velthorn: unknown option '--bogus'\nTry 'velthorn --help'.\n"},
      {L"--versoin", 2, "", "velthorn: unknown option '--versoin' (did you mean '--version'?)\nTry 'velthorn --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8Of(c.Arguments));
    const std::filesystem::path outputs = folder / L"outputs";
    RunningProgram run(program, c.Arguments, Streams::Files, outputs);
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.WaitForExit(20000), c.ExitStatus) << "no window may open, and the program ends by itself";
    const std::string out = FileText(outputs.wstring() + L".out");
    EXPECT_EQ(out.substr(0, c.Out.size()), c.Out);
    EXPECT_EQ(out.empty(), c.Out.empty());
    EXPECT_EQ(FileText(outputs.wstring() + L".err"), c.Err);
  }

  // Started with no outputs, the program shows the version in a box and ends once it is closed.
  RunningProgram boxed(program, L"--version", Streams::None);
  ASSERT_TRUE(boxed.Started());
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = WindowOfProcess(boxed.Id(), L"#32770", L"velthorn")) != nullptr; }, 20000))
      << "no box came";
  EXPECT_EQ(WindowText(GetDlgItem(box, 0xFFFF)), Wide(version.substr(0, version.size() - 1)));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(boxed.WaitForExit(10000), 0);
}

TEST_F(VelthornWindow, ShowsTheDemoForumsPostsAfterAClickAndClosesWithEscape) {
  const char* artefacts = std::getenv("VELTHORN_ARTIFACTS");
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoForum());
  HWND window = window_;

  // Start-up found thread 202's last page (page 3).
  EXPECT_EQ(WindowText(Item(ControlId::编辑框4)), Wide(forum_) + L"/thread-202-3.html");
  EXPECT_EQ(WindowText(Item(ControlId::编辑框3)), L"-3");

  // The clock: a first tick within about a second, and a later one that changes the text.
  HWND clock = Item(ControlId::标签2);
  std::wstring firstTime;
  ASSERT_TRUE(WaitFor([&] { return !(firstTime = WindowText(clock)).empty(); }, 5000)) << "the clock never ticked";
  EXPECT_NE(firstTime.find(L"年"), std::wstring::npos);
  EXPECT_TRUE(WaitFor([&] { return WindowText(clock) != firstTime; }, 5000)) << "the clock stood still";

  // 按钮1, pressed by message: the posts of page 3 fill the list in page order.
  HWND list = Item(ControlId::超级列表框1);
  Click(ControlId::按钮1);
  ASSERT_TRUE(WaitForRows(6, 30000)) << "rows: " << RowCount(list);
  const std::vector<std::vector<std::wstring>> expected = {
      {L"手阳明大肠经", L"孙梦瑶", L"进行中 53%", L"2024-03-06 09:42:41"},
      {L"阴维脉", L"何静怡", L"初窥门径 68%", L"2024-03-06 13:17:56"},
  };
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(Cell(0, column), expected[0][column]);
    EXPECT_EQ(Cell(5, column), expected[1][column]);
  }

  // Let the rows paint, then keep a picture of the window.
  Sleep(500);
  if (artefacts != nullptr && *artefacts != '\0') {
    const std::filesystem::path picture = SystemPath(artefacts) / L"velthorn-window.bmp";
    std::filesystem::create_directories(picture.parent_path());
    EXPECT_TRUE(SaveWindowPicture(window, picture));
  }

  // Esc in the list closes the window, and the program ends with it.
  PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(program_->WaitForExit(10000), 0);
}

// The server answers the last page after 25 s: the clock goes on meanwhile, and Esc ends the
// program at once, long before that answer.
TEST_F(VelthornWindow, DuringASlowFetchTheClockGoesOnAndEscEndsTheProgramAtOnce) {
  constexpr DWORD kPageAnswersAfterMs = 25000;
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoForum());
  HWND clock = Item(ControlId::标签2);
  std::wstring clockAtTheClick;
  ASSERT_TRUE(WaitFor([&] { return !(clockAtTheClick = WindowText(clock)).empty(); }, 5000))
      << "the clock never ticked";
  SetText(ControlId::编辑框4, SlowPage(kPageAnswersAfterMs, "/forum/thread-202-3.html"));
  const Clock::time_point clicked = Clock::now();
  Click(ControlId::按钮1);

  EXPECT_TRUE(WaitFor(
      [&] {
        const std::wstring now = WindowText(clock);
        return !now.empty() && now != clockAtTheClick;
      },
      10000))
      << "the clock stood still during the fetch";
  PostMessageW(Item(ControlId::超级列表框1), WM_KEYDOWN, VK_ESCAPE, 0);
  const Clock::time_point escape = Clock::now();
  const long long beforeTheAnswer = static_cast<long long>(kPageAnswersAfterMs) - MillisecondsSince(clicked) - 2000;
  EXPECT_EQ(program_->WaitForExit(static_cast<DWORD>(std::max(0LL, beforeTheAnswer))), 0)
      << "the program waited for the server";
  std::printf("the program ended %lld ms after Esc\n", MillisecondsSince(escape));
}

// A click on 按钮2 while 按钮1's page takes 6 s: 按钮2's rows come at once, and the overtaken
// fetch adds nothing (no rows, no message) when its page arrives.
TEST_F(VelthornWindow, TheOtherButtonDuringASlowFetchShowsOnlyItsOwnRows) {
  constexpr DWORD kPageAnswersAfterMs = 6000;
  ASSERT_NO_FATAL_FAILURE(StartOnTheDemoForum());
  Click(ControlId::按钮2);
  ASSERT_TRUE(WaitForRows(5, 30000));
  SetText(ControlId::编辑框4, SlowPage(kPageAnswersAfterMs, "/forum/thread-202-3.html"));
  const Clock::time_point clicked = Clock::now();
  Click(ControlId::按钮1);
  ASSERT_TRUE(WaitForRows(0, 5000)) << "the slow fetch did not start, or the window does not answer";

  Click(ControlId::按钮2);
  ASSERT_TRUE(WaitForRows(5, 30000));
  EXPECT_LT(MillisecondsSince(clicked), kPageAnswersAfterMs) << "the click waited for the slow fetch";
  ExpectThread305sRows();

  // Past the slow page's answer: still only 按钮2's rows, and no message box.
  Sleep(static_cast<DWORD>(std::max(0LL, kPageAnswersAfterMs + 2000 - MillisecondsSince(clicked))));
  ExpectThread305sRows();
  EXPECT_FALSE(MessageBoxIsOpen());
  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(program_->WaitForExit(10000), 0);
}

// Both threads' forum takes the connection and never answers: the window opens once each
// start-up download has reached its limit (shortened by --first-page-limits to 1 s without an
// answer), with neither thread's page number found.
TEST_F(VelthornWindow, OpensOnceTheStartUpLimitsHavePassedAgainstAForumThatNeverAnswers) {
  constexpr long long kReceiveLimitMs = 1000;
  constexpr long long kServerAnswersAfterMs = 120000;
  const std::string address = server_ + "/fault/stall?gap=" + std::to_string(kServerAnswersAfterMs / 1000);
  const Clock::time_point started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(Start(address + "&thread=1", address + "&thread=2",
                                static_cast<DWORD>(kServerAnswersAfterMs / 2), L"--first-page-limits 60000,1000,120000"));
  const long long opened = MillisecondsSince(started);
  std::printf("the window opened %lld ms after the start\n", opened);
  EXPECT_GE(opened, 2 * kReceiveLimitMs) << "the window did not wait for the downloads";
  EXPECT_EQ(WindowText(Item(ControlId::编辑框3)), L"-");
  EXPECT_EQ(WindowText(Item(ControlId::编辑框4)), Wide(address) + L"&thread=1");
  EXPECT_EQ(WindowText(Item(ControlId::编辑框5)), L"-");
  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(program_->WaitForExit(10000), 0);
}

}  // namespace
}  // namespace velthorn
