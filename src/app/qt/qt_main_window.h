// MainWindow in Qt Widgets: the window, its thirteen controls and the timer with every
// setting the tool's window has. It only draws and forwards the four events; the logic
// lives in the handlers, reached through the callbacks below.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace velthorn {

// Declared in window_operations.h; named here only, since moc cannot read its
// enumerators' Chinese names.
enum class ControlId : std::uint32_t;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // The window's outer size, frame and title bar included.
  static constexpr int kOuterWidth = 377;
  static constexpr int kOuterHeight = 428;

  struct Handlers {
    std::function<void()> ClockTick;
    std::function<void()> FetchButton1Click;
    std::function<void()> FetchButton2Click;
  };

  // Builds the window hidden with all its controls; the timer starts counting now.
  MainWindow();
  ~MainWindow() override;

  void SetHandlers(Handlers handlers);

  // Shows the window centred on the full primary screen and gives it the focus.
  void ShowCentred();

  // The control with that id (the list, a label, a button or an edit box; null for the
  // timer, which has no window of its own).
  QWidget* Control(ControlId id) const;
  QTableWidget* List() const { return list_; }
  QTimer* Clock() const { return clock_; }

  // True once the window has been closed: from then on it is gone for the handlers.
  bool IsClosed() const { return closed_; }

  // The client size that gives the outer size once the frame is added; where the platform
  // draws no frame (offscreen), the customary thin dialog frame is assumed.
  static QSize ClientSizeFor(const QMargins& frame);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FitOuterSize();

  QTableWidget* list_ = nullptr;
  QTimer* clock_ = nullptr;
  std::map<ControlId, QWidget*> controls_;
  Handlers handlers_;
  bool closed_ = false;
};

// The window icon: a 16 x 16 red circular emblem with alpha (drawn in qt_emblem.cpp).
QIcon EmblemIcon();

}  // namespace velthorn
