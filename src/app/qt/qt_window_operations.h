// The window operations over the Qt MainWindow. Once the window has been closed the
// handlers find no window any more: control and list operations do nothing and a message
// box is not shown, so a fetch that outlives the window harms nothing.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <string_view>

#include "app/qt/qt_main_window.h"
#include "app/request_thread.h"
#include "runtime/runtime_operations.h"

namespace velthorn {

// The most rows the list takes: far beyond any thread page, and small enough that a page of
// millions of posts cannot exhaust memory in the table's cells.
inline constexpr int kListRowLimit = 100000;

// What a message box shows; the presenter that the operations are given shows it.
struct MessageBoxRequest {
  QString Caption;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
};
using MessageBoxPresenter = std::function<void(const MessageBoxRequest&)>;

// The system's message-box style value as Qt's icon and buttons.
MessageBoxRequest MessageBoxRequestFor(const Text& text, int style);

// A modal box without owner, blocking all windows of the program until it is closed.
void ShowModalMessageBox(const MessageBoxRequest& request);

class QtWindowOperations : public RuntimeWindowOperations {
 public:
  explicit QtWindowOperations(MainWindow& window, MessageBoxPresenter presenter = ShowModalMessageBox,
                              const HttpGetLimits& httpGetLimits = {});

  Text ReadControlText(ControlId control) override;
  void WriteControlText(ControlId control, const Text& text) override;
  void ListDeleteAllRows(ControlId list) override;
  int ListInsertRow(ControlId list) override;
  void ListSetCellText(ControlId list, int row, int column, const Text& text) override;
  // The units go into the cell as they are wherever their text would give them back.
  void ListSetCellUnits(ControlId list, int row, int column, std::u16string_view units) override;
  void ShowMessageBox(const Text& text, int style) override;
  void ProcessPendingMessages() override;
  // On a thread of its own while the window's events go on (qt_request_wait.h).
  Text RunPageRequest(const PageRequest& request, const PageUnwanted& pageUnwanted) override;

  // Whether a request is still running on its thread, its wait given up or not.
  bool AnyRequestRunning() const { return requests_.AnyRunning(); }

 private:
  QWidget* LiveControl(ControlId control) const;
  void SetCell(ControlId list, int row, int column, const QString& text);

  MainWindow& window_;
  MessageBoxPresenter presenter_;
  RequestThreads requests_;
};

}  // namespace velthorn
