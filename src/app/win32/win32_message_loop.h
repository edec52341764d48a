// The window thread's message handling: the main loop, the handling of messages already
// waiting (for routines that let them run), and the keys the window treats itself.
#pragma once

#include <windows.h>

namespace velthorn {

// Handles one message for the window: Esc anywhere in it closes it, Tab moves the focus
// between its controls, everything else goes to its window procedure.
void DispatchWindowMessage(HWND mainWindow, MSG& message);

// Runs until the quit request; gives the quit request's exit code.
int RunMessageLoop(HWND mainWindow);

// Handles every message already waiting; returns when none is left or a quit request is
// next (which stays in the queue for the main loop).
void ProcessWaitingMessages(HWND mainWindow);

}  // namespace velthorn
