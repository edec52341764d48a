// velthorn: the window. Wires the platform, MainWindow and the handlers in start-up order.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/command_line/command_line.h"
#include "app/main_window.h"
#include "app/qt/qt_chinese_texts.h"
#include "app/qt/qt_screenshot.h"
#include "app/qt/qt_window_operations.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  using namespace velthorn;
  StartOptions options;
  if (const std::optional<int> status = ParseStartOptions({argv + std::min(argc, 1), argv + argc}, options)) {
    return WithOutputChecked("velthorn", *status);
  }
  for (const std::string& reason : {WindowCannotBeCreatedReason(options), ScreenshotCannotBeSavedReason(options)}) {
    if (reason.empty()) continue;
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }
  if (options.ScreenshotFile) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    KeepQtsWarningsQuiet();
  }

  // 1. The platform: COM on the window thread, the program's directory as working directory.
  ComApartment com;
  EnterProgramDirectory();
  QApplication application(argc, argv);
  const ChineseStandardTexts chineseStandardTexts;

  // 3. The window and its controls, hidden; the timer counts from here.
  MainWindow window;
  QtWindowOperations operations(window, options.ScreenshotFile ? PrintMessageBox : ShowModalMessageBox,
                                options.FirstPageLimits);
  ScopedWindowOperations current(operations);
  FetchButtons fetchButtons;
  window.SetHandlers({OnClockTick, [&] { fetchButtons.OnFetchButton1Click(); },
                      [&] { fetchButtons.OnFetchButton2Click(); }});
  // A request whose wait was given up may still wait on its own thread: the program then ends
  // at once, instead of destroying its static objects (libcurl's among them) beside it.
  const auto end = [&operations](int status) {
    if (operations.AnyRequestRunning()) EndProcessNow(status);
    return status;
  };

  // 4. The created handler, 5. the window shown centred.
  OnMainWindowCreated();
  window.ShowCentred();

  if (options.ScreenshotFile) {
    OnClockTick();
    options.ScreenshotButton == 2 ? fetchButtons.OnFetchButton2Click() : fetchButtons.OnFetchButton1Click();
    if (SaveWindowPicture(window, QString::fromLocal8Bit(options.ScreenshotFile->c_str()))) return end(0);
    std::fprintf(stderr, "velthorn: could not save the picture as %s\n", options.ScreenshotFile->c_str());
    return end(1);
  }
  // 6. The message loop; closing the window ends it and the program.
  return end(application.exec());
}
