// Rendering the window with QWidget::grab; the message box goes to stderr.
#include "app/qt/qt_screenshot.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QtGlobal>

#include <cstdio>

namespace velthorn {

void KeepQtsWarningsQuiet() {
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  });
}

void PrintMessageBox(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s %s\n", request.Caption.toUtf8().constData(), request.Text.toUtf8().constData());
}

bool SaveWindowPicture(MainWindow& window, const QString& file) {
  QCoreApplication::processEvents();
  return window.grab().save(file, "PNG");
}

}  // namespace velthorn
