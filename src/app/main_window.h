// The four event handlers of MainWindow, plain code over the window operations (Window()):
// start-up discovery of the threads' last pages, the two fetch buttons and the clock.
#pragma once

namespace velthorn {

// Once, before the window is shown: reads 配置.ini, downloads each thread's first page and
// leaves the addresses and last-page addresses in 编辑框1 to 编辑框6.
void OnMainWindowCreated();

// Empties the list, downloads the last page of thread 1 (编辑框4) or thread 2 (编辑框6) and
// lists its posts. A fetch started inside a running one wins: the overtaken fetch adds no
// rows, so the list never mixes two fetches.
void OnFetchButton1Click();
void OnFetchButton2Click();

// True while the innermost fetch running on this thread has been overtaken by a later click:
// nothing it still waits for will be shown, so its wait may be given up.
bool RunningFetchOvertaken();

// Every second: the local date and time into 标签2.
void OnClockTick();

}  // namespace velthorn
