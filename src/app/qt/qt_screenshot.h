// The window renders itself to a PNG after a fetch, for documentation and tests.
#pragma once

#include <QString>

#include "app/qt/qt_main_window.h"
#include "app/qt/qt_window_operations.h"

namespace velthorn {

// From here on Qt's own notes and warnings (the runtime folder, the offscreen platform's
// limits) are not printed: a picture run says on stderr only what the window would show.
// Its errors still are.
void KeepQtsWarningsQuiet();

// Prints a message box's caption and text to stderr instead of showing it (UTF-8), so an
// offscreen run never waits for a user.
void PrintMessageBox(const MessageBoxRequest& request);

// Lets waiting events run, then saves what the window shows; false when saving fails.
bool SaveWindowPicture(MainWindow& window, const QString& file);

}  // namespace velthorn
