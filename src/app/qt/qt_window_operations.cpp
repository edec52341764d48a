// Control texts, list rows, message boxes, the message pump and the wait for a request in Qt.
#include "app/qt/qt_window_operations.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "app/qt/qt_override_cursor.h"
#include "app/qt/qt_request_wait.h"
#include "app/qt/qt_text.h"
#include "winapi/com/ansi_string.h"

namespace velthorn {

namespace {

QMessageBox::Icon IconForStyle(int style) {
  switch (style & 0xF0) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons ButtonsForStyle(int style) {
  switch (style & 0x0F) {
    case 1: return QMessageBox::Ok | QMessageBox::Cancel;
    case 2: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case 3: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case 4: return QMessageBox::Yes | QMessageBox::No;
    case 5: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

// Columns 2 to 4 are centred; only the first cell of a row can be selected and edited.
QTableWidgetItem* NewCell(int column) {
  auto* item = new QTableWidgetItem();
  if (column == 0) {
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  } else {
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  }
  return item;
}

}  // namespace

MessageBoxRequest MessageBoxRequestFor(const Text& text, int style) {
  return {QStringFromUtf8("信息："), QStringFromText(text), IconForStyle(style), ButtonsForStyle(style)};
}

void ShowModalMessageBox(const MessageBoxRequest& request) {
  QMessageBox box(request.Icon, request.Caption, request.Text, request.Buttons, nullptr);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  // The box waits for the user, not for the network: the ordinary pointer over it, even
  // when a fetch's busy cursor is in force.
  const ScopedOverrideCursor pointer(Qt::ArrowCursor);
  box.exec();
}

QtWindowOperations::QtWindowOperations(MainWindow& window, MessageBoxPresenter presenter,
                                       const HttpGetLimits& httpGetLimits)
    : RuntimeWindowOperations(httpGetLimits), window_(window), presenter_(std::move(presenter)) {}

QWidget* QtWindowOperations::LiveControl(ControlId control) const {
  return window_.IsClosed() ? nullptr : window_.Control(control);
}

Text QtWindowOperations::ReadControlText(ControlId control) {
  QWidget* widget = LiveControl(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return TextFromQString(edit->text());
  if (auto* label = qobject_cast<QLabel*>(widget)) return TextFromQString(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return TextFromQString(button->text());
  return {};
}

void QtWindowOperations::WriteControlText(ControlId control, const Text& text) {
  QWidget* widget = LiveControl(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(QStringFromText(text));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(QStringFromText(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(QStringFromText(text));
  }
}

void QtWindowOperations::ListDeleteAllRows(ControlId list) {
  if (auto* table = qobject_cast<QTableWidget*>(LiveControl(list))) table->setRowCount(0);
}

int QtWindowOperations::ListInsertRow(ControlId list) {
  auto* table = qobject_cast<QTableWidget*>(LiveControl(list));
  if (table == nullptr || table->rowCount() >= kListRowLimit) return -1;
  const int row = table->rowCount();
  table->insertRow(row);
  for (int column = 0; column < table->columnCount(); ++column) table->setItem(row, column, NewCell(column));
  return row;
}

void QtWindowOperations::ListSetCellText(ControlId list, int row, int column, const Text& text) {
  SetCell(list, row, column, QStringFromText(text));
}

void QtWindowOperations::ListSetCellUnits(ControlId list, int row, int column, std::u16string_view units) {
  if (!com::AnsiKeepsString(units)) return ListSetCellText(list, row, column, com::AnsiFromString(units));
  SetCell(list, row, column, QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())));
}

void QtWindowOperations::SetCell(ControlId list, int row, int column, const QString& text) {
  auto* table = qobject_cast<QTableWidget*>(LiveControl(list));
  if (table == nullptr || row < 0 || row >= table->rowCount() || column < 0 || column >= table->columnCount()) return;
  if (table->item(row, column) == nullptr) table->setItem(row, column, NewCell(column));
  table->item(row, column)->setText(text);
}

void QtWindowOperations::ShowMessageBox(const Text& text, int style) {
  if (window_.IsClosed()) return;
  presenter_(MessageBoxRequestFor(text, style));
}

void QtWindowOperations::ProcessPendingMessages() {
  // Only what is already waiting: never waits for more.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

Text QtWindowOperations::RunPageRequest(const PageRequest& request, const PageUnwanted& pageUnwanted) {
  return RunAwayFromWindowThread(request, window_, pageUnwanted, requests_);
}

}  // namespace velthorn
