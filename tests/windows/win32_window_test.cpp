// The Win32 MainWindow and its operations, in the test's own process: the controls and
// their settings, texts in code page 936, the list, the events, Esc, the message box and
// the runtime operations.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/win32/win32_main_window.h"
#include "runtime/win32/win32_text.h"
#include "app/win32/win32_window_operations.h"
#include "message_box_reader.h"

namespace velthorn {
namespace {

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr)));
    window.SetHandlers({[this] { ++ticks; }, [this] { ++clicks1; }, [this] { ++clicks2; }});
  }

  ~Win32WindowTest() override {
    // A destroyed window asks the thread to quit; the next test's window must not see it.
    DestroyWindow(window.Handle());
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // Lets the window handle its messages for a while, or until `done` holds.
  template <typename Condition>
  void PumpUntil(Condition done, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
      operations.ProcessPendingMessages();
      Sleep(10);
    }
  }

  RECT ClientRect(ControlId id) const {
    RECT rect{};
    HWND control = window.Control(id);
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  std::wstring CellText(int row, int column) const {
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(window.Control(ControlId::超级列表框1), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return text;
  }

  Win32MainWindow window;
  Win32WindowOperations operations{window};
  int ticks = 0, clicks1 = 0, clicks2 = 0;
};

TEST_F(Win32WindowTest, ControlsStandWhereTheWindowPutsThemWithTheirIds) {
  struct Expected {
    ControlId Id;
    RECT Rect;
    const wchar_t* Text;
  };
  const Expected controls[] = {
      {ControlId::超级列表框1, {0, 0, 368, 328}, L""},
      {ControlId::标签3, {8, 336, 112, 360}, L"注意校准系统时间"},
      {ControlId::标签1, {144, 336, 200, 360}, L"系统时间："},
      {ControlId::标签2, {216, 336, 368, 360}, L""},
      {ControlId::按钮1, {48, 368, 128, 392}, L"获  取1"},
      {ControlId::按钮2, {240, 368, 320, 392}, L"获  取2"},
      {ControlId::编辑框1, {376, 40, 416, 64}, L""},
      {ControlId::编辑框2, {376, 72, 416, 96}, L""},
      {ControlId::编辑框3, {376, 104, 416, 128}, L""},
      {ControlId::编辑框4, {376, 136, 416, 160}, L""},
      {ControlId::编辑框5, {376, 240, 416, 264}, L""},
      {ControlId::编辑框6, {376, 280, 416, 304}, L""},
  };
  for (const Expected& expected : controls) {
    HWND control = window.Control(expected.Id);
    ASSERT_NE(control, nullptr) << static_cast<unsigned>(expected.Id);
    EXPECT_EQ(GetDlgItem(window.Handle(), static_cast<int>(expected.Id)), control);
    const RECT rect = ClientRect(expected.Id);
    EXPECT_EQ(rect.left, expected.Rect.left);
    EXPECT_EQ(rect.top, expected.Rect.top);
    EXPECT_EQ(rect.right, expected.Rect.right);
    EXPECT_EQ(rect.bottom, expected.Rect.bottom);
    wchar_t text[64] = {};
    GetWindowTextW(control, text, 64);
    EXPECT_EQ(std::wstring(text), expected.Text);
  }
  EXPECT_EQ(window.Control(ControlId::时钟1), nullptr);  // a timer has no window
}

// The icon's pixels, 32-bit BGRA from the top row down; empty when it has none.
std::vector<std::uint32_t> IconPixels(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
  std::vector<std::uint32_t> pixels;
  BITMAP bitmap{};
  if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) == sizeof bitmap) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    pixels.resize(static_cast<std::size_t>(bitmap.bmWidth) * static_cast<std::size_t>(bitmap.bmHeight));
    HDC screen = GetDC(nullptr);
    if (GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(), &format,
                  DIB_RGB_COLORS) != bitmap.bmHeight) {
      pixels.clear();
    }
    ReleaseDC(nullptr, screen);
  }
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return pixels;
}

// The window's icon is the programs' icon, the emblem as the Qt window draws it: one drawing.
TEST_F(Win32WindowTest, TheWindowsIconIsTheProgramsIconAt16Pixels) {
  const std::filesystem::path file = std::filesystem::path(VELTHORN_ICON_FILE).make_preferred();
  HICON drawn = static_cast<HICON>(
      LoadImageW(nullptr, (L"Z:" + file.wstring()).c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
  ASSERT_NE(drawn, nullptr) << file;
  const std::vector<std::uint32_t> expected = IconPixels(drawn);
  DestroyIcon(drawn);
  ASSERT_EQ(expected.size(), 256u);
  for (WPARAM kind : {ICON_SMALL, ICON_BIG}) {
    EXPECT_EQ(IconPixels(reinterpret_cast<HICON>(SendMessageW(window.Handle(), WM_GETICON, kind, 0))), expected)
        << (kind == ICON_SMALL ? "small" : "big");
  }
}

TEST_F(Win32WindowTest, WindowHasAFixedFrameWithMinimiseButNoMaximise) {
  const LONG_PTR style = GetWindowLongPtrW(window.Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_FALSE(IsWindowVisible(window.Handle()));  // hidden until start-up is done
  RECT outer{};
  GetWindowRect(window.Handle(), &outer);
  EXPECT_EQ(outer.right - outer.left, Win32MainWindow::kOuterWidth);
  EXPECT_EQ(outer.bottom - outer.top, Win32MainWindow::kOuterHeight);
  EXPECT_NE(SendMessageW(window.Handle(), WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_NE(SendMessageW(window.Handle(), WM_GETICON, ICON_BIG, 0), 0);

  window.ShowCentred();
  GetWindowRect(window.Handle(), &outer);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - Win32MainWindow::kOuterWidth) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - Win32MainWindow::kOuterHeight) / 2);
  EXPECT_TRUE(IsWindowVisible(window.Handle()));
}

TEST_F(Win32WindowTest, TabReachesTheListButtonsAndHiddenEditBoxesButNoLabel) {
  std::vector<HWND> reached;
  HWND control = window.Control(ControlId::超级列表框1);
  for (int step = 0; step < 9; ++step) {
    reached.push_back(control);
    control = GetNextDlgTabItem(window.Handle(), control, FALSE);
  }
  EXPECT_EQ(control, window.Control(ControlId::超级列表框1));  // round after nine stops
  for (ControlId id : {ControlId::超级列表框1, ControlId::按钮1, ControlId::按钮2, ControlId::编辑框1,
                       ControlId::编辑框2, ControlId::编辑框3, ControlId::编辑框4, ControlId::编辑框5,
                       ControlId::编辑框6}) {
    EXPECT_NE(std::find(reached.begin(), reached.end(), window.Control(id)), reached.end())
        << static_cast<unsigned>(id);
  }
}

TEST_F(Win32WindowTest, CentredPositionUsesIntegerDivisionOfTheFullScreen) {
  const POINT position = Win32MainWindow::CentredPosition(1024, 768);
  EXPECT_EQ(position.x, 323);
  EXPECT_EQ(position.y, 170);
}

TEST_F(Win32WindowTest, ListIsAReportWithTheFourColumns) {
  HWND list = window.Control(ControlId::超级列表框1);
  EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(ListView_GetExtendedListViewStyle(list) & LVS_EX_GRIDLINES);
  const struct {
    const wchar_t* Caption;
    int Width;
    int Format;
  } columns[] = {{L"经脉", 70, LVCFMT_LEFT}, {L"Kestal", 70, LVCFMT_CENTER}, {L"Vombri", 70, LVCFMT_CENTER},
                 {L"发 帖 时 间", 150, LVCFMT_CENTER}};
  for (int index = 0; index < 4; ++index) {
    wchar_t caption[32] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = caption;
    column.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(std::wstring(caption), columns[index].Caption);
    EXPECT_EQ(column.cx, columns[index].Width);
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, columns[index].Format);
  }
}

TEST_F(Win32WindowTest, ControlTextsCrossAsCodePage936) {
  const Text address = "http://127.0.0.1/\xD6\xD0-1.html";  // 中
  operations.WriteControlText(ControlId::编辑框4, address);
  EXPECT_EQ(operations.ReadControlText(ControlId::编辑框4), address);
  wchar_t shown[64] = {};
  GetWindowTextW(window.Control(ControlId::编辑框4), shown, 64);
  EXPECT_EQ(std::wstring(shown), L"http://127.0.0.1/中-1.html");
  // No length limit: a long address survives whole.
  const Text longAddress = "http://127.0.0.1/" + Text(40000, 'a');
  operations.WriteControlText(ControlId::编辑框1, longAddress);
  EXPECT_EQ(operations.ReadControlText(ControlId::编辑框1), longAddress);
  // Typed text is what the next read gives.
  SetWindowTextW(window.Control(ControlId::编辑框6), L"typed");
  EXPECT_EQ(operations.ReadControlText(ControlId::编辑框6), "typed");
  EXPECT_EQ(operations.ReadControlText(ControlId::标签3), TextFromWide(L"注意校准系统时间"));
}

TEST_F(Win32WindowTest, ListRowsAppendAndClear) {
  EXPECT_EQ(operations.ListInsertRow(ControlId::超级列表框1), 0);
  EXPECT_EQ(operations.ListInsertRow(ControlId::超级列表框1), 1);
  operations.ListSetCellText(ControlId::超级列表框1, 1, 0, "\xBE\xAD");  // 经
  operations.ListSetCellText(ControlId::超级列表框1, 1, 3, "2024");
  EXPECT_EQ(CellText(1, 0), L"经");
  EXPECT_EQ(CellText(1, 3), L"2024");
  EXPECT_EQ(CellText(0, 0), L"");
  operations.ListDeleteAllRows(ControlId::超级列表框1);
  EXPECT_EQ(SendMessageW(window.Control(ControlId::超级列表框1), LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(Win32WindowTest, ButtonsAndTimerRaiseTheirHandlers) {
  SendMessageW(window.Control(ControlId::按钮1), BM_CLICK, 0, 0);
  SendMessageW(window.Control(ControlId::按钮2), BM_CLICK, 0, 0);
  SendMessageW(window.Control(ControlId::按钮2), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks1, 1);
  EXPECT_EQ(clicks2, 2);
  PumpUntil([this] { return ticks > 0; });
  EXPECT_GE(ticks, 1);
}

// While a fetch button's handler runs (a nested click's included) the pointer over the window
// and its controls is the busy cursor; afterwards each control's own again.
TEST_F(Win32WindowTest, TheBusyCursorShowsOverTheWindowWhileAFetchRuns) {
  const HCURSOR busy = LoadCursorW(nullptr, IDC_WAIT);
  const auto cursorOver = [](HWND control) {
    SetCursor(nullptr);
    SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  const ControlId controls[] = {ControlId::超级列表框1, ControlId::按钮1, ControlId::编辑框4, ControlId::标签2};
  std::vector<HCURSOR> during, afterTheNestedFetch;
  window.SetHandlers({{},
                      [&] {
                        for (ControlId id : controls) during.push_back(cursorOver(window.Control(id)));
                        SendMessageW(window.Control(ControlId::按钮2), BM_CLICK, 0, 0);
                        for (ControlId id : controls) afterTheNestedFetch.push_back(cursorOver(window.Control(id)));
                      },
                      [] {}});
  SendMessageW(window.Control(ControlId::按钮1), BM_CLICK, 0, 0);
  ASSERT_EQ(during.size(), std::size(controls));
  for (std::size_t index = 0; index < std::size(controls); ++index) {
    const unsigned id = static_cast<unsigned>(controls[index]);
    EXPECT_EQ(during[index], busy) << id;
    EXPECT_EQ(afterTheNestedFetch[index], busy) << id;
    EXPECT_NE(cursorOver(window.Control(controls[index])), busy) << id;
  }
}

TEST_F(Win32WindowTest, EscapeInAnyControlClosesTheWindow) {
  window.ShowCentred();
  HWND edit = window.Control(ControlId::编辑框2);
  PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  PumpUntil([this] { return window.IsClosed(); });
  ASSERT_TRUE(window.IsClosed());
  // The window is gone for the handlers: nothing is read, written or shown any more.
  operations.WriteControlText(ControlId::编辑框2, "x");
  EXPECT_EQ(operations.ReadControlText(ControlId::编辑框2), "");
  EXPECT_EQ(operations.ListInsertRow(ControlId::超级列表框1), -1);
  operations.ShowMessageBox("gone", 16);
  // The quit request waits for the main loop.
  MSG quit{};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(Win32WindowTest, MessageBoxHasTheCaptionAndTheText) {
  testing::MessageBoxReader reader(kMessageBoxCaption);
  operations.ShowMessageBox("\xBB\xF1\xC8\xA1\xCA\xA7\xB0\xDC", 16);  // 获取失败
  EXPECT_EQ(reader.WaitForText(), L"获取失败");
}

TEST(Win32Runtime, ProgramDirectoryIsTheModulesFolderWithoutBackslash) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  const Text directory = Win32ProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '\\');
  EXPECT_EQ(std::filesystem::path(WideFromText(directory)), std::filesystem::path(module).parent_path());
}

TEST(Win32Runtime, IniValuesAreReadAsCodePage936FromAChineseFileName) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"velthorn-ini-test";
  std::filesystem::create_directories(folder);
  {
    std::ofstream file(folder / L"配置.ini", std::ios::binary);
    file << "[\xCC\xFB\xD7\xD3\x31]\r\n\xCD\xF8\xD6\xB7\x31=http://a/t-1.html\r\n";  // [帖子1] 网址1=
  }
  const Text fileName = TextFromWide(folder.wstring() + L"\\配置.ini");
  EXPECT_EQ(Win32ReadIniValue(fileName, "\xCC\xFB\xD7\xD3\x31", "\xCD\xF8\xD6\xB7\x31"), "http://a/t-1.html");
  EXPECT_EQ(Win32ReadIniValue("  " + fileName, "\xCC\xFB\xD7\xD3\x31", "\xCD\xF8\xD6\xB7\x31"), "http://a/t-1.html");
  EXPECT_EQ(Win32ReadIniValue(fileName, "\xCC\xFB\xD7\xD3\x32", "\xCD\xF8\xD6\xB7\x31"), "");
  EXPECT_EQ(Win32ReadIniValue(TextFromWide(folder.wstring() + L"\\none.ini"), "a", "b"), "");
  std::filesystem::remove_all(folder);
}

// Every field of the local time: the clock read between two readings of the system's, so it
// is the one or the other (a second may turn between them).
TEST(Win32Runtime, ClockIsTheLocalTimeInWholeSeconds) {
  const auto fields = [](const SYSTEMTIME& time) {
    return std::vector<int>{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
  };
  SYSTEMTIME before{};
  GetLocalTime(&before);
  const DateTime now = Win32CurrentDateTime();
  SYSTEMTIME after{};
  GetLocalTime(&after);
  const std::vector<int> read = {now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second};
  EXPECT_TRUE(read == fields(before) || read == fields(after)) << ::testing::PrintToString(read);
}

}  // namespace
}  // namespace velthorn
