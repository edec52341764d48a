// A cursor over all of the program's windows for the lifetime of this object: Qt's override
// cursor, which stacks, so the one in force before comes back on every way out.
#pragma once

#include <QApplication>
#include <QCursor>

namespace velthorn {

class ScopedOverrideCursor {
 public:
  explicit ScopedOverrideCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(QCursor(shape)); }
  ~ScopedOverrideCursor() { QApplication::restoreOverrideCursor(); }
  ScopedOverrideCursor(const ScopedOverrideCursor&) = delete;
  ScopedOverrideCursor& operator=(const ScopedOverrideCursor&) = delete;
};

}  // namespace velthorn
