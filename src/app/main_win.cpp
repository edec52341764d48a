// velthorn.exe: the window. Reads its command line, then wires the platform, the Win32
// MainWindow and the handlers in start-up order.
#include <windows.h>

#include <optional>

#include "app/main_window.h"
#include "app/win32/command_line_box.h"
#include "app/win32/win32_main_window.h"
#include "app/win32/win32_message_loop.h"
#include "app/win32/win32_window_operations.h"
#include "app/startup.h"

namespace {

// From the platform start to the end of the message loop; every object of the run is gone
// when it returns (COM uninitialised on this thread).
int RunWindow(HINSTANCE instance, const velthorn::StartOptions& options) {
  using namespace velthorn;
  // 1. The platform: COM on the window thread, the program's directory as working directory.
  ComApartment com;
  EnterProgramDirectory();

  // 3. The window and its controls, hidden; the timer counts from here.
  Win32MainWindow window;
  if (!window.Create(instance)) {
    MessageBoxW(nullptr, L"无法创建主窗口，程序结束。", L"Velthorn抓取工具", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return 1;
  }
  Win32WindowOperations operations(window, options.FirstPageLimits);
  ScopedWindowOperations current(operations);
  FetchButtons fetchButtons;
  window.SetHandlers({OnClockTick, [&] { fetchButtons.OnFetchButton1Click(); },
                      [&] { fetchButtons.OnFetchButton2Click(); }});

  // 4. The created handler, 5. the window shown centred.
  OnMainWindowCreated();
  window.ShowCentred();

  // 6. The message loop; closing the window ends it and the program.
  return RunMessageLoop(window.Handle());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  velthorn::StartOptions options;
  if (const std::optional<int> status =
          velthorn::ParseStartOptions(velthorn::ProgramArgumentsUtf8(), options, velthorn::TellInStreamOrBox)) {
    return *status;
  }
  const int status = RunWindow(instance, options);
  // A request whose fetch was given up may still wait on its own thread: ending the process
  // now stops it first, instead of destroying the program's static objects beside it.
  ExitProcess(static_cast<UINT>(status));
}
