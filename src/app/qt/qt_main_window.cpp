// The window's settings: frame, icon, font, colours, keys, the controls' geometry and
// kinds, the list's columns and the one-second timer.
#include "app/qt/qt_main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>

#include <iterator>
#include <limits>

#include "app/qt/qt_list_cells.h"
#include "app/qt/qt_override_cursor.h"
#include "app/qt/qt_text.h"
#include "seams/window_operations.h"

namespace velthorn {

namespace {

// The customary thin dialog frame: 3 pixels on each side and a 19-pixel caption.
constexpr int kAssumedFrameSide = 3;
constexpr int kAssumedCaption = 19;

struct ColumnLayout {
  const char* CaptionUtf8;
  int Width;
  Qt::Alignment Alignment;
};

constexpr ColumnLayout kColumns[] = {
    {"经脉", 70, Qt::AlignLeft | Qt::AlignVCenter},
    {"Kestal", 70, Qt::AlignHCenter | Qt::AlignVCenter},
    {"Vombri", 70, Qt::AlignHCenter | Qt::AlignVCenter},
    {"发 帖 时 间", 150, Qt::AlignHCenter | Qt::AlignVCenter},
};

QLabel* MakeLabel(QWidget* parent, const QString& text, const QColor& textColour) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setFrameShape(QFrame::NoFrame);
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, textColour);
  label->setPalette(palette);
  return label;
}

QLineEdit* MakeEditBox(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setFrame(true);
  edit->setMaxLength(std::numeric_limits<int>::max());  // no limit on the length
  edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  edit->setPalette(palette);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const QString& text) {
  auto* button = new QPushButton(text, parent);
  // Neither is the default button: Enter presses nothing.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

QTableWidget* MakeList(QWidget* parent) {
  auto* list = new QTableWidget(0, static_cast<int>(std::size(kColumns)), parent);
  list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  list->setShowGrid(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectItems);
  // The first cell of a selected row is edited in place by clicking it again.
  list->setEditTriggers(QAbstractItemView::SelectedClicked);
  list->setSortingEnabled(false);
  list->setWordWrap(false);
  list->setTabKeyNavigation(false);
  list->setItemDelegate(new ListCellDelegate(list));
  list->verticalHeader()->hide();
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  QHeaderView* header = list->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSectionsMovable(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
    auto* caption = new QTableWidgetItem(QStringFromUtf8(kColumns[column].CaptionUtf8));
    caption->setTextAlignment(kColumns[column].Alignment);
    list->setHorizontalHeaderItem(column, caption);
    header->resizeSection(column, kColumns[column].Width);
  }
  QPalette palette = list->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  // The selection is not shown while the list has no focus.
  palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  list->setPalette(palette);
  return list;
}

// The controls were laid out for the system's default GUI font, 11 pixels high (the 8-point
// dialog font at 96 dots per inch); Qt's own default is larger and would cut off the clock
// and the captions. The CJK font that setup installs, at that size.
constexpr int kLayoutFontPixels = 11;

QFont GuiFont() {
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), font.family()});
  font.setPixelSize(kLayoutFontPixels);
  return font;
}

// The busy cursor while a fetch runs, put back on every way out of it: the end, a nested
// click's fetch (which stacks its own) and a close.
void RunFetch(const std::function<void()>& handler) {
  if (!handler) return;
  const ScopedOverrideCursor busy(Qt::WaitCursor);
  handler();
}

}  // namespace

QSize MainWindow::ClientSizeFor(const QMargins& frame) {
  QMargins margins = frame;
  if (margins.isNull()) {
    margins = QMargins(kAssumedFrameSide, kAssumedFrameSide + kAssumedCaption, kAssumedFrameSide, kAssumedFrameSide);
  }
  return QSize(kOuterWidth - margins.left() - margins.right(), kOuterHeight - margins.top() - margins.bottom());
}

MainWindow::MainWindow() : QWidget(nullptr) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringFromUtf8("Velthorn抓取工具"));
  // A fixed frame with system menu, minimise and close, no maximise; no owner, so the
  // window has its own taskbar button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowIcon(EmblemIcon());
  setFont(GuiFont());
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);
  setFixedSize(ClientSizeFor(QMargins()));

  const QColor black(Qt::black);
  // Created in ascending order of their ids, which is also the Tab order.
  list_ = MakeList(this);
  const auto place = [this](ControlId id, QWidget* widget, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromUtf8(ControlName(id)));
    widget->setGeometry(left, top, width, height);
    controls_[id] = widget;
  };
  place(ControlId::超级列表框1, list_, 0, 0, 368, 328);
  place(ControlId::按钮1, MakeButton(this, QStringFromUtf8("获  取1")), 48, 368, 80, 24);
  place(ControlId::标签1, MakeLabel(this, QStringFromUtf8("系统时间："), black), 144, 336, 56, 24);
  place(ControlId::标签2, MakeLabel(this, QString(), black), 216, 336, 152, 24);
  place(ControlId::编辑框1, MakeEditBox(this), 376, 40, 40, 24);
  place(ControlId::编辑框3, MakeEditBox(this), 376, 104, 40, 24);
  place(ControlId::编辑框4, MakeEditBox(this), 376, 136, 40, 24);
  clock_ = new QTimer(this);
  clock_->setObjectName(QString::fromUtf8(ControlName(ControlId::时钟1)));
  clock_->setInterval(1000);
  clock_->setTimerType(Qt::CoarseTimer);
  place(ControlId::编辑框2, MakeEditBox(this), 376, 72, 40, 24);
  place(ControlId::按钮2, MakeButton(this, QStringFromUtf8("获  取2")), 240, 368, 80, 24);
  place(ControlId::编辑框5, MakeEditBox(this), 376, 240, 40, 24);
  place(ControlId::编辑框6, MakeEditBox(this), 376, 280, 40, 24);
  place(ControlId::标签3, MakeLabel(this, QStringFromUtf8("注意校准系统时间"), QColor(255, 0, 0)), 8, 336, 104, 24);

  connect(clock_, &QTimer::timeout, this, [this] {
    if (handlers_.ClockTick) handlers_.ClockTick();
  });
  connect(static_cast<QPushButton*>(controls_[ControlId::按钮1]), &QPushButton::clicked, this,
          [this] { RunFetch(handlers_.FetchButton1Click); });
  connect(static_cast<QPushButton*>(controls_[ControlId::按钮2]), &QPushButton::clicked, this,
          [this] { RunFetch(handlers_.FetchButton2Click); });
  // Esc closes the window from any control, as the close button does.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  clock_->start();
}

MainWindow::~MainWindow() = default;

void MainWindow::SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

QWidget* MainWindow::Control(ControlId id) const {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void MainWindow::ShowCentred() {
  // The full screen, not the work area: the taskbar does not shift the window.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.left() + (screen.width() - kOuterWidth) / 2, screen.top() + (screen.height() - kOuterHeight) / 2);
  show();
  activateWindow();
  setFocus(Qt::ActiveWindowFocusReason);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window manager's frame is known only once the window is mapped.
  QTimer::singleShot(0, this, &MainWindow::FitOuterSize);
}

void MainWindow::FitOuterSize() {
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  const QSize client = ClientSizeFor(frame);
  if (client == size()) return;
  setFixedSize(client);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.left() + (screen.width() - kOuterWidth) / 2, screen.top() + (screen.height() - kOuterHeight) / 2);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  closed_ = true;
  clock_->stop();
  QWidget::closeEvent(event);
}

}  // namespace velthorn
