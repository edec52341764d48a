// The window's settings: frame, icon, font, colours, the controls' geometry and kinds, the
// list's columns and the one-second timer.
#include "app/win32/win32_main_window.h"

#include <commctrl.h>

#include <iterator>

namespace velthorn {

namespace {

constexpr wchar_t kWindowClass[] = L"VelthornMainWindow";
constexpr wchar_t kTitle[] = L"Velthorn抓取工具";
constexpr UINT_PTR kClockTimerId = static_cast<UINT_PTR>(ControlId::时钟1);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

enum class Kind { List, Label, Button, EditBox };

struct ControlLayout {
  ControlId Id;
  Kind Kind;
  int Left, Top, Width, Height;
  const wchar_t* Text;
};

// In ascending order of the ids, the order in which the controls are made.
constexpr ControlLayout kControls[] = {
    {ControlId::超级列表框1, Kind::List, 0, 0, 368, 328, L""},
    {ControlId::按钮1, Kind::Button, 48, 368, 80, 24, L"获  取1"},
    {ControlId::标签1, Kind::Label, 144, 336, 56, 24, L"系统时间："},
    {ControlId::标签2, Kind::Label, 216, 336, 152, 24, L""},
    {ControlId::编辑框1, Kind::EditBox, 376, 40, 40, 24, L""},
    {ControlId::编辑框3, Kind::EditBox, 376, 104, 40, 24, L""},
    {ControlId::编辑框4, Kind::EditBox, 376, 136, 40, 24, L""},
    {ControlId::编辑框2, Kind::EditBox, 376, 72, 40, 24, L""},
    {ControlId::按钮2, Kind::Button, 240, 368, 80, 24, L"获  取2"},
    {ControlId::编辑框5, Kind::EditBox, 376, 240, 40, 24, L""},
    {ControlId::编辑框6, Kind::EditBox, 376, 280, 40, 24, L""},
    {ControlId::标签3, Kind::Label, 8, 336, 104, 24, L"注意校准系统时间"},
};

struct ColumnLayout {
  const wchar_t* Caption;
  int Width;
  int Format;
};

constexpr ColumnLayout kColumns[] = {
    {L"经脉", 70, LVCFMT_LEFT},
    {L"Kestal", 70, LVCFMT_CENTER},
    {L"Vombri", 70, LVCFMT_CENTER},
    {L"发 帖 时 间", 150, LVCFMT_CENTER},
};

struct ControlClass {
  const wchar_t* ClassName;
  DWORD Style;
  DWORD ExtendedStyle;
};

ControlClass ClassFor(Kind kind) {
  switch (kind) {
    case Kind::List:
      // Report view, one selectable row, the selection hidden without focus, the first
      // cell editable in place; the header responds to clicks but nothing sorts.
      return {WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case Kind::Label:
      return {L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0};
    case Kind::Button:
      return {L"BUTTON", BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | WS_TABSTOP, 0};
    case Kind::EditBox:
      return {L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
  }
  return {L"STATIC", 0, 0};
}

void SetUpList(HWND list) {
  ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES);
  for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
    LVCOLUMNW layout{};
    layout.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    layout.fmt = kColumns[column].Format;
    layout.cx = kColumns[column].Width;
    layout.pszText = const_cast<wchar_t*>(kColumns[column].Caption);
    layout.iSubItem = column;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&layout));
  }
}

bool RegisterWindowClass(HINSTANCE instance, HICON icon, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hIconSm = icon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

POINT Win32MainWindow::CentredPosition(int screenWidth, int screenHeight) {
  return {(screenWidth - kOuterWidth) / 2, (screenHeight - kOuterHeight) / 2};
}

Win32MainWindow::~Win32MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (icon_ != nullptr) DestroyIcon(icon_);
}

bool Win32MainWindow::Create(HINSTANCE instance) {
  INITCOMMONCONTROLSEX commonControls{sizeof commonControls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&commonControls);
  // 16 x 16 with alpha, as the large and the small icon; none where the program has no icon.
  icon_ = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  if (!RegisterWindowClass(instance, icon_, &Win32MainWindow::WindowProcedure)) return false;

  // A fixed thin frame with a title bar, system menu, minimise and close; no maximise.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, kTitle, style, CW_USEDEFAULT, CW_USEDEFAULT,
                            kOuterWidth, kOuterHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return false;
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  CreateControls(instance);
  return true;
}

void Win32MainWindow::CreateControls(HINSTANCE instance) {
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (const ControlLayout& layout : kControls) {
    if (layout.Id > ControlId::时钟1 && controls_.count(ControlId::时钟1) == 0) {
      // The timer's turn among the ids: it starts counting here.
      SetTimer(window_, kClockTimerId, kClockIntervalMs, nullptr);
      controls_[ControlId::时钟1] = nullptr;
    }
    const ControlClass kind = ClassFor(layout.Kind);
    // The id travels in the menu parameter, as the system expects of a child window.
    HWND control = CreateWindowExW(kind.ExtendedStyle, kind.ClassName, layout.Text, WS_CHILD | WS_VISIBLE | kind.Style,
                                   layout.Left, layout.Top, layout.Width, layout.Height, window_,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(layout.Id)), instance, nullptr);
    if (control == nullptr) continue;
    SendMessageW(control, WM_SETFONT, font, FALSE);
    if (layout.Kind == Kind::List) SetUpList(control);
    if (layout.Kind == Kind::EditBox) SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // no length limit
    controls_[layout.Id] = control;
  }
}

void Win32MainWindow::ShowCentred() {
  if (window_ == nullptr) return;
  const POINT position = CentredPosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  SetWindowPos(window_, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
  SetFocus(window_);
}

HWND Win32MainWindow::Control(ControlId id) const {
  if (closed_) return nullptr;
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void Win32MainWindow::Raise(const std::function<void()>& handler) const {
  if (handler) handler();
}

void Win32MainWindow::RaiseFetch(const std::function<void()>& handler) {
  if (!handler) return;
  struct Running {
    Win32MainWindow& Window;
    explicit Running(Win32MainWindow& window) : Window(window) {
      ++Window.fetchesRunning_;
      Window.RefreshCursor();
    }
    ~Running() {
      --Window.fetchesRunning_;
      Window.RefreshCursor();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  } running(*this);
  handler();
}

void Win32MainWindow::RefreshCursor() const {
  POINT pointer{};
  if (window_ == nullptr || !GetCursorPos(&pointer)) return;
  HWND under = WindowFromPoint(pointer);
  if (under == nullptr || (under != window_ && !IsChild(window_, under))) return;
  const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(pointer.x, pointer.y));
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

LRESULT CALLBACK Win32MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;  // messages arrive before CreateWindowExW returns
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kClockTimerId) Raise(handlers_.ClockTick);
      return 0;
    case WM_COMMAND: {
      // Control ids are 32-bit, the command's id field only 16: the sender's window says
      // which button it was.
      const auto sender = reinterpret_cast<HWND>(lParam);
      if (HIWORD(wParam) == BN_CLICKED && sender != nullptr) {
        if (sender == Control(ControlId::按钮1)) RaiseFetch(handlers_.FetchButton1Click);
        else if (sender == Control(ControlId::按钮2)) RaiseFetch(handlers_.FetchButton2Click);
      }
      // Enter arrives as IDOK from the dialog manager and does nothing.
      return 0;
    }
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
      if (notice->hwndFrom == Control(ControlId::超级列表框1) && notice->code == LVN_ENDLABELEDITW) {
        // The edited first cell keeps what the user typed (null text: the edit was cancelled).
        return reinterpret_cast<const NMLVDISPINFOW*>(lParam)->item.pszText != nullptr;
      }
      return 0;
    }
    case WM_SETCURSOR:
      // Over the window and its controls (they ask the window first); a message box keeps
      // its own pointer, and the disabled window under it answers HTERROR.
      if (FetchRunning() && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_CTLCOLORSTATIC: {
      const auto label = reinterpret_cast<HWND>(lParam);
      const auto dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, label == Control(ControlId::标签3) ? kRed : kBlack);
      SetBkColor(dc, GetSysColor(COLOR_3DFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_DESTROY:
      closed_ = true;
      KillTimer(window_, kClockTimerId);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace velthorn
