// The real window under Wine: velthorn.exe starts against the demo forum, 按钮1 is pressed
// by message, the list is read back from the program, the clock ticks, a screenshot of the
// window is kept, and Esc ends the program.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "seams/window_operations.h"
#include "app/runtime/win32/win32_text.h"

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

std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
  return text;
}

// The program under test, ended on every way out of the test.
class RunningProgram {
 public:
  explicit RunningProgram(const std::filesystem::path& program) {
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const std::wstring folder = program.parent_path().wstring();
    started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                              &startup, &process_) != 0;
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

TEST(VelthornWindow, ShowsTheDemoForumsPostsAfterAClickAndClosesWithEscape) {
  const char* forum = std::getenv("VELTHORN_DEMO_FORUM");
  ASSERT_TRUE(forum != nullptr && *forum != '\0') << "VELTHORN_DEMO_FORUM (the demo forum's address) is not set";
  const char* artefacts = std::getenv("VELTHORN_ARTIFACTS");

  // A folder of its own: the program with the 配置.ini that points at the demo forum.
  const std::filesystem::path folder = SystemPath(VELTHORN_GUI_TEST_DIR);
  std::filesystem::create_directories(folder);
  const std::filesystem::path program = folder / L"velthorn.exe";
  ASSERT_TRUE(CopyFileW(SystemPath(VELTHORN_WINDOW_PROGRAM).c_str(), program.c_str(), FALSE));
  {
    std::ofstream config(folder / L"配置.ini", std::ios::binary);
    config << TextFromWide(L"[帖子1]\r\n网址1=") << forum << "/thread-202-1.html\r\n"
           << TextFromWide(L"[帖子2]\r\n网址2=") << forum << "/thread-305-1.html\r\n";
  }

  RunningProgram velthorn(program);
  ASSERT_TRUE(velthorn.Started());
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        window = FindWindowW(L"VelthornMainWindow", L"Velthorn抓取工具");
        return window != nullptr && IsWindowVisible(window);
      },
      60000))
      << "the window did not open";

  // Start-up found thread 202's last page (page 3).
  const std::string forumAddress = forum;
  EXPECT_EQ(WindowText(Control(window, ControlId::编辑框4)),
            std::wstring(forumAddress.begin(), forumAddress.end()) + L"/thread-202-3.html");
  EXPECT_EQ(WindowText(Control(window, ControlId::编辑框3)), L"-3");

  // The clock: a first tick within about a second, and a later one that changes the text.
  HWND clock = Control(window, ControlId::标签2);
  std::wstring firstTime;
  ASSERT_TRUE(WaitFor([&] { return !(firstTime = WindowText(clock)).empty(); }, 5000)) << "the clock never ticked";
  EXPECT_NE(firstTime.find(L"年"), std::wstring::npos);
  EXPECT_TRUE(WaitFor([&] { return WindowText(clock) != firstTime; }, 5000)) << "the clock stood still";

  // 按钮1, pressed by message: the posts of page 3 fill the list in page order.
  HWND list = Control(window, ControlId::超级列表框1);
  PostMessageW(Control(window, ControlId::按钮1), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 6; }, 30000))
      << "rows: " << SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  const std::vector<std::vector<std::wstring>> expected = {
      {L"手阳明大肠经", L"孙梦瑶", L"进行中 53%", L"2024-03-06 09:42:41"},
      {L"阴维脉", L"何静怡", L"初窥门径 68%", L"2024-03-06 13:17:56"},
  };
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(RemoteCellText(velthorn.Process(), list, 0, column), expected[0][column]);
    EXPECT_EQ(RemoteCellText(velthorn.Process(), list, 5, column), expected[1][column]);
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
  EXPECT_EQ(velthorn.WaitForExit(10000), 0);
}

}  // namespace
}  // namespace velthorn
