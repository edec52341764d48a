// The four event handlers of MainWindow, plain code over the window operations (Window()):
// start-up discovery of the threads' last pages, the two fetch buttons and the clock.
#pragma once

#include "seams/window_operations.h"

namespace velthorn {

// Once, before the window is shown: reads 配置.ini, downloads each thread's first page and
// leaves the addresses and last-page addresses in 编辑框1 to 编辑框6.
void OnMainWindowCreated();

// The two fetch buttons of one window. Each empties the list, downloads the last page of
// thread 1 (编辑框4) or thread 2 (编辑框6) and lists its posts. The window goes on while a
// request waits, so a click can start a fetch inside a running one; that fetch wins: the
// fetches are numbered, the overtaken one stops waiting and adds no rows, so the list never
// mixes two fetches.
class FetchButtons {
 public:
  void OnFetchButton1Click();
  void OnFetchButton2Click();

 private:
  void FetchLastPage(ControlId addressBox);

  unsigned latestFetch_ = 0;
};

// Every second: the local date and time into 标签2.
void OnClockTick();

}  // namespace velthorn
