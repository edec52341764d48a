// The Qt window offscreen: its settings, the thirteen controls, texts that fit them, keys,
// the busy cursor, and the window operations over it (texts, list, message box, message
// pump, a closed window).
#include "app/qt/qt_main_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "app/qt/qt_chinese_texts.h"
#include "app/qt/qt_override_cursor.h"
#include "app/qt/qt_text.h"
#include "app/qt/qt_window_operations.h"
#include "winapi/com/ansi_string.h"

namespace velthorn {
namespace {

#include "demo_cells.inc"

// Builds a real MainWindow in nearly every case and checks it from two sides: directly through its
// Qt widgets, and through QtWindowOperations, which is constructed over the window and addresses
// controls by ControlId. Text given to the operations as code page 936 bytes or UTF-16 units is
// read back from the widgets as QString, so the conversion is checked along with the widget.
// Message boxes go to a presenter callback, which lets a case record or ignore them instead of
// blocking in a modal loop. Cases that send keys or mouse clicks first show the window and wait
// until it is active, because focus depends on that. Closing a window is final for the operations
// over it, so a close comes late in a case.
struct ControlCase {
  ControlId Id;
  // Compared with the name in the widget's meta-object, which is that of its most derived Q_OBJECT
  // class, so a subclass declaring Q_OBJECT would not match its base's name here.
  const char* Kind;
  // Position and size relative to the parent widget, as QWidget::geometry() reports them.
  QRect Geometry;
  const char* TextUtf8;
};

// Twelve of the thirteen controls; the clock, 时钟1, has no widget and so no geometry, and is
// checked separately. The edit boxes start at x = 376, while the list and 标签2 both end at 368 (216
// + 152).
const ControlCase kControls[] = {
    {ControlId::超级列表框1, "QTableWidget", {0, 0, 368, 328}, ""},
    {ControlId::标签3, "QLabel", {8, 336, 104, 24}, "注意校准系统时间"},
    {ControlId::标签1, "QLabel", {144, 336, 56, 24}, "系统时间："},
    {ControlId::标签2, "QLabel", {216, 336, 152, 24}, ""},
    {ControlId::按钮1, "QPushButton", {48, 368, 80, 24}, "获  取1"},
    {ControlId::按钮2, "QPushButton", {240, 368, 80, 24}, "获  取2"},
    {ControlId::编辑框1, "QLineEdit", {376, 40, 40, 24}, ""},
    {ControlId::编辑框2, "QLineEdit", {376, 72, 40, 24}, ""},
    {ControlId::编辑框3, "QLineEdit", {376, 104, 40, 24}, ""},
    {ControlId::编辑框4, "QLineEdit", {376, 136, 40, 24}, ""},
    {ControlId::编辑框5, "QLineEdit", {376, 240, 40, 24}, ""},
    {ControlId::编辑框6, "QLineEdit", {376, 280, 40, 24}, ""},
};

// Tries each text-bearing widget type in turn, since QWidget has no common text accessor. The list
// matches none and gives a null QString, which compares equal to the empty text in its table
// entry.
QString TextOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  return QString();
}

TEST(QtMainWindow, HasTheWindowSettings) {
  MainWindow window;
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Velthorn抓取工具"));
  EXPECT_FALSE(window.isVisible());
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(window.parentWidget(), nullptr);  // no owner: its own taskbar button
  EXPECT_EQ(window.minimumSize(), window.maximumSize());  // not resizable
  EXPECT_EQ(window.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));

  // The outer size is 377 x 428 with the frame; without one, the thin dialog frame is assumed.
  EXPECT_EQ(MainWindow::ClientSizeFor(QMargins(4, 30, 4, 4)), QSize(369, 394));
  // The client size is the outer size less the frame: 377 - 4 - 4 = 369 and 428 - 30 - 4 = 394 for
  // the margins above. Empty margins stand for a frame not known yet and must not give the full
  // 377 x 428.
  EXPECT_EQ(window.size(), MainWindow::ClientSizeFor(QMargins()));
  EXPECT_LT(window.width(), 376);  // the edit boxes lie beyond the right edge

  // A transparent corner and a mostly red centre are enough to recognise the emblem; the loose
  // colour bounds leave room for shading.
  const QImage icon = window.windowIcon().pixmap(16, 16).toImage();
  ASSERT_EQ(icon.size(), QSize(16, 16));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  const QColor centre = icon.pixelColor(8, 8);
  EXPECT_GT(centre.red(), 150);
  EXPECT_LT(centre.green(), 120);
}

TEST(QtMainWindow, HasTheThirteenControls) {
  MainWindow window;
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(ControlName(c.Id));
    QWidget* widget = window.Control(c.Id);
    // Fatal, because the lines after it dereference the widget.
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), c.Kind);
    EXPECT_EQ(widget->geometry(), c.Geometry);
    EXPECT_EQ(TextOf(widget), QString::fromUtf8(c.TextUtf8));
    EXPECT_EQ(widget->objectName(), QString::fromUtf8(ControlName(c.Id)));
    EXPECT_TRUE(widget->isEnabled());
    const bool takesFocus = qobject_cast<QLabel*>(widget) == nullptr;
    // Tests the one bit, since policies such as Qt::StrongFocus combine TabFocus with others.
    // Labels are the only controls in the table that Tab must skip.
    EXPECT_EQ((widget->focusPolicy() & Qt::TabFocus) != 0, takesFocus);
  }
  auto* reminder = qobject_cast<QLabel*>(window.Control(ControlId::标签3));
  EXPECT_EQ(reminder->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_FALSE(reminder->wordWrap());
  // In a dialog, Enter clicks an auto-default button. The key tests below rely on Enter clicking
  // nothing.
  EXPECT_FALSE(qobject_cast<QPushButton*>(window.Control(ControlId::按钮1))->autoDefault());
  EXPECT_EQ(window.Control(ControlId::时钟1), nullptr);  // the timer has no window
  EXPECT_EQ(window.Clock()->interval(), 1000);
  EXPECT_TRUE(window.Clock()->isActive());  // counting from creation
}

TEST(QtMainWindow, ListHasTheFourColumns) {
  MainWindow window;
  QTableWidget* list = window.List();
  struct Column {
    const char* Caption;
    int Width;
    Qt::Alignment Alignment;
  };
  // The widths add up to 70 + 70 + 70 + 150 = 360, which stays within the list's 368 pixels.
  const Column columns[] = {{"经脉", 70, Qt::AlignLeft}, {"Kestal", 70, Qt::AlignHCenter},
                            {"Vombri", 70, Qt::AlignHCenter}, {"发 帖 时 间", 150, Qt::AlignHCenter}};
  ASSERT_EQ(list->columnCount(), 4);
  for (int column = 0; column < 4; ++column) {
    QTableWidgetItem* header = list->horizontalHeaderItem(column);
    EXPECT_EQ(header->text(), QString::fromUtf8(columns[column].Caption));
    EXPECT_EQ(list->columnWidth(column), columns[column].Width);
    // Masked rather than compared, because the header's alignment may also carry a vertical flag.
    EXPECT_TRUE(Qt::Alignment(header->textAlignment()) & columns[column].Alignment);
  }
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_TRUE(list->showGrid());
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_FALSE(list->horizontalHeader()->sectionsMovable());
  EXPECT_TRUE(list->horizontalHeader()->sectionsClickable());
}

TEST(QtMainWindow, EveryTextFitsItsControlInTheWindowsOwnFont) {
  MainWindow window;
  // Compares the text's advance in the control's own font with the room given by the caller, who
  // has already taken off borders and margins. The check is not fatal, so one run reports every
  // text that is too wide.
  const auto fits = [](QWidget* control, const QString& text, int room) {
    const int width = control->fontMetrics().horizontalAdvance(text);
    EXPECT_LE(width, room) << text.toStdString() << " in " << control->objectName().toStdString();
  };
  // The widest clock text: two-digit month, day, hour, minute and second, in the widest digit.
  QChar digit('0');
  // Digits may differ in width in a proportional font, so the widest is measured instead of
  // assumed.
  for (char c = '1'; c <= '9'; ++c) {
    if (window.fontMetrics().horizontalAdvance(QChar(c)) > window.fontMetrics().horizontalAdvance(digit)) digit = QChar(c);
  }
  const QString two(2, digit);
  // If 8 were the widest digit this would be 8888年88月88日88时88分88秒. It need not be a real date; it
  // only has to be at least as wide as any real one.
  const QString widestClock = QString(4, digit) + QString::fromUtf8("年") + two + QString::fromUtf8("月") + two +
                              QString::fromUtf8("日") + two + QString::fromUtf8("时") + two + QString::fromUtf8("分") + two +
                              QString::fromUtf8("秒");
  QWidget* clock = window.Control(ControlId::标签2);
  fits(clock, widestClock, clock->contentsRect().width());
  for (ControlId label : {ControlId::标签1, ControlId::标签3}) {
    auto* widget = qobject_cast<QLabel*>(window.Control(label));
    fits(widget, widget->text(), widget->contentsRect().width());
  }
  for (ControlId button : {ControlId::按钮1, ControlId::按钮2}) {
    auto* widget = qobject_cast<QPushButton*>(window.Control(button));
    // The style decides how much of a button is left for its text, so it is asked for the contents
    // rectangle; the widget's full 80 pixels would include the bevel.
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = widget->text();
    fits(widget, widget->text(), widget->style()->subElementRect(QStyle::SE_PushButtonContents, &option, widget).width());
  }
  QHeaderView* header = window.List()->horizontalHeader();
  // The margin applies on both sides of a caption, hence twice below.
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int column = 0; column < window.List()->columnCount(); ++column) {
    fits(header, window.List()->horizontalHeaderItem(column)->text(), header->sectionSize(column) - 2 * margin);
  }
  // Every cell the demo forum lists, filled in as a fetch fills it, fits its column: the width
  // the list's own delegate asks for to show the cell whole is within the cell.
  QTableWidget* list = window.List();
  QtWindowOperations operations(window, [](const MessageBoxRequest&) {});
  // The row has to exist before cells are set, as writes outside the list are ignored. All the
  // demo cells go through this one row, each replacing the last in its column.
  ASSERT_EQ(operations.ListInsertRow(ControlId::超级列表框1), 0);
  for (const DemoCell& cell : kDemoCells) {
    const QString text = QString::fromUtf8(cell.Utf8);
    // QString holds UTF-16, so its units can be viewed as char16_t without conversion. The view
    // borrows from text, which outlives the call.
    operations.ListSetCellUnits(ControlId::超级列表框1, 0, cell.Column,
                                std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
    const QModelIndex index = list->model()->index(0, cell.Column);
    QStyleOptionViewItem option;
    // Rebuilds by hand the style option the view would pass to its delegate. The font and its
    // metrics must be the list's, or the size hint would measure different text from what is
    // painted.
    option.initFrom(list->viewport());
    option.font = list->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.rect = list->visualRect(index);
    EXPECT_LE(list->itemDelegateForIndex(index)->sizeHint(option, index).width(), option.rect.width())
        << cell.Utf8 << " in column " << cell.Column;
  }
}

TEST(QtMainWindow, AFetchShowsTheBusyCursorUntilItEndsWhicheverWayItEnds) {
  MainWindow window;
  // Gives the override cursor's shape, or -1 when there is none; no Qt cursor shape is negative,
  // so the two cannot be confused.
  const auto cursor = [] {
    const QCursor* override = QGuiApplication::overrideCursor();
    return override == nullptr ? -1 : int(override->shape());
  };
  auto* button1 = qobject_cast<QPushButton*>(window.Control(ControlId::按钮1));
  auto* button2 = qobject_cast<QPushButton*>(window.Control(ControlId::按钮2));
  std::vector<int> seen;
  // The handlers are, in order, the clock tick, button 1 and button 2. One click on button 1
  // records three shapes: before the nested click, inside it, and after it. The third shows that
  // the inner fetch's end does not take away the outer one's busy cursor.
  window.SetHandlers({nullptr,
                      [&] {
                        seen.push_back(cursor());
                        button2->click();  // a nested click's fetch
                        seen.push_back(cursor());
                        window.close();
                      },
                      [&] { seen.push_back(cursor()); }});
  window.ShowCentred();
  button1->click();
  EXPECT_EQ(seen, (std::vector<int>{Qt::WaitCursor, Qt::WaitCursor, Qt::WaitCursor}));
  // The window was closed from inside the handler, and the override cursor must still be removed.
  EXPECT_EQ(cursor(), -1);
  button2->click();
  EXPECT_EQ(seen.back(), Qt::WaitCursor);
  EXPECT_EQ(cursor(), -1);
}

TEST(QtMainWindow, OpensCentredOnTheFullScreen) {
  MainWindow window;
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The full geometry, not the available one, so a taskbar does not shift the window. On an 800 x
  // 600 screen the corner is at (800 - 377) / 2 = 211 and (600 - 428) / 2 = 86.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(window.frameGeometry().topLeft(),
            QPoint((screen.width() - MainWindow::kOuterWidth) / 2, (screen.height() - MainWindow::kOuterHeight) / 2));
}

// The parameter is the control that has the focus when the keys arrive, since a focused widget
// sees a key first and may consume it before the window does.
class QtMainWindowKeys : public testing::TestWithParam<ControlId> {};

TEST_P(QtMainWindowKeys, EscCloseFromAnyControlEnterAndF1DoNothing) {
  MainWindow window;
  int clicks = 0;
  window.SetHandlers({nullptr, [&] { ++clicks; }, [&] { ++clicks; }});
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QWidget* control = window.Control(GetParam());
  control->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(control->hasFocus());

  // Return and the keypad's Enter are different key codes in Qt, so both are sent. Escape has to
  // come last because it closes the window.
  QTest::keyClick(control, Qt::Key_Return);
  QTest::keyClick(control, Qt::Key_Enter);
  QTest::keyClick(control, Qt::Key_F1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(clicks, 0);

  QTest::keyClick(control, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.IsClosed());
}

// One control of each focusable kind, plus the second button; 编辑框4 lies outside the visible area
// and must pass Escape on as well.
INSTANTIATE_TEST_SUITE_P(Controls, QtMainWindowKeys,
                         testing::Values(ControlId::超级列表框1, ControlId::按钮1, ControlId::按钮2, ControlId::编辑框4));

TEST(QtMainWindow, TabReachesTheHiddenEditBoxes) {
  MainWindow window;
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.Control(ControlId::超级列表框1)->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> reached;
  // Nine controls in the table take the focus: the list, two buttons and six edit boxes. Twelve
  // Tabs therefore cover a full round, and the order within it is left open. Each key goes to
  // whichever widget has the focus at that moment.
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached.push_back(QApplication::focusWidget());
  }
  for (ControlId box : {ControlId::编辑框1, ControlId::编辑框2, ControlId::编辑框3, ControlId::编辑框4,
                        ControlId::编辑框5, ControlId::编辑框6}) {
    EXPECT_NE(std::find(reached.begin(), reached.end(), window.Control(box)), reached.end()) << ControlName(box);
  }
  // Typed text lands in the box the focus is in, unseen.
  window.Control(ControlId::编辑框4)->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(window.Control(ControlId::编辑框4), "http://x/t-9.html");
  EXPECT_EQ(qobject_cast<QLineEdit*>(window.Control(ControlId::编辑框4))->text(), "http://x/t-9.html");
}

TEST(QtWindowOperations, ControlTextsCrossFromCodePage936) {
  MainWindow window;
  QtWindowOperations operations(window, [](const MessageBoxRequest&) {});
  const Text chinese = "\xD6\xD0\xCE\xC4";  // 中文
  operations.WriteControlText(ControlId::编辑框1, chinese);
  operations.WriteControlText(ControlId::标签2, "2024");
  EXPECT_EQ(qobject_cast<QLineEdit*>(window.Control(ControlId::编辑框1))->text(), QString::fromUtf8("中文"));
  EXPECT_EQ(operations.ReadControlText(ControlId::编辑框1), chinese);
  EXPECT_EQ(operations.ReadControlText(ControlId::标签2), "2024");
  // The last character is written \x31 because a hex escape takes in all the hex digits after it:
  // \xA11 would be read as a single escape too large for a char.
  EXPECT_EQ(operations.ReadControlText(ControlId::按钮1), "\xBB\xF1  \xC8\xA1\x31");  // 获  取1
  // The clock has no widget to read from, and the result is empty text.
  EXPECT_EQ(operations.ReadControlText(ControlId::时钟1), "");

  // No limit on an edit box's length, and labels show text as it is, never as markup.
  const Text longAddress = "http://h/" + Text(40000, 'a') + "-1.html";
  // A QLineEdit stops at 32767 characters unless its limit is raised. This address has 9 + 40000 +
  // 7 = 40016, so it would come back cut short under the default.
  operations.WriteControlText(ControlId::编辑框6, longAddress);
  EXPECT_EQ(operations.ReadControlText(ControlId::编辑框6), longAddress);
  EXPECT_EQ(qobject_cast<QLabel*>(window.Control(ControlId::标签2))->textFormat(), Qt::PlainText);
}

TEST(QtWindowOperations, ListRowsAppendFillAndClear) {
  MainWindow window;
  QtWindowOperations operations(window, [](const MessageBoxRequest&) {});
  EXPECT_EQ(operations.ListInsertRow(ControlId::超级列表框1), 0);
  EXPECT_EQ(operations.ListInsertRow(ControlId::超级列表框1), 1);
  operations.ListSetCellText(ControlId::超级列表框1, 1, 0, "\xC8\xCE\xC2\xF6");  // 任脉
  operations.ListSetCellText(ControlId::超级列表框1, 1, 3, "2024-03-05");
  // Row 7 and column 9 lie outside the two rows and four columns. Such writes are dropped and do
  // not grow the list, as the row count below confirms.
  operations.ListSetCellText(ControlId::超级列表框1, 7, 0, "nowhere");
  operations.ListSetCellText(ControlId::超级列表框1, 0, 9, "nowhere");
  QTableWidget* list = window.List();
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->item(1, 0)->text(), QString::fromUtf8("任脉"));
  EXPECT_EQ(list->item(1, 3)->text(), "2024-03-05");
  // Nothing was written to this cell, yet it has an item: inserting a row creates it, so the
  // pointer can be used at once.
  EXPECT_EQ(list->item(0, 0)->text(), "");
  // Only the first column's item is editable here; the date in the last column is not, whatever
  // edit triggers the list has.
  EXPECT_TRUE(list->item(1, 0)->flags().testFlag(Qt::ItemIsEditable));
  EXPECT_FALSE(list->item(1, 3)->flags().testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(Qt::Alignment(list->item(1, 3)->textAlignment()) & Qt::AlignHCenter);
  operations.ListDeleteAllRows(ControlId::超级列表框1);
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_EQ(operations.ListInsertRow(ControlId::超级列表框1), 0);
}

// A cell given as the engine's units shows what the cell of their text shows: the units
// themselves, or a '?' where the text has one for a character it lacks.
TEST(QtWindowOperations, CellsFromUnitsShowWhatTheirTextsShow) {
  MainWindow window;
  QtWindowOperations operations(window, [](const MessageBoxRequest&) {});
  operations.ListInsertRow(ControlId::超级列表框1);
  // The last text is one character but two UTF-16 units, a surrogate pair, so both routes must
  // agree on how many characters they show for it.
  const std::u16string_view cells[] = {u"\u4EFB\u8109 a", u"\u20AC1", u"x\uFFFDy", u"\U0001F600"};
  QTableWidget* list = window.List();
  for (int column = 0; column < 4; ++column) {
    operations.ListSetCellUnits(ControlId::超级列表框1, 0, column, cells[column]);
    // Row 1 is needed from the first pass on. The later passes add rows that stay empty, leaving
    // five in the end, so row 9 below is still out of range.
    operations.ListInsertRow(ControlId::超级列表框1);
    operations.ListSetCellText(ControlId::超级列表框1, 1, column, com::AnsiFromString(cells[column]));
    EXPECT_EQ(list->item(0, column)->text(), list->item(1, column)->text()) << column;
  }
  EXPECT_EQ(list->item(0, 0)->text(), QString::fromUtf8("任脉 a"));
  EXPECT_EQ(list->item(0, 2)->text(), "x?y");
  operations.ListSetCellUnits(ControlId::超级列表框1, 9, 0, u"nowhere");
}

TEST(QtWindowOperations, AFullListTakesNoMoreRows) {
  MainWindow window;
  QtWindowOperations operations(window, [](const MessageBoxRequest&) {});
  // Sets the count directly, one short of the limit, to avoid inserting rows one by one. The next
  // insert gets the last index, kListRowLimit - 1, and the one after it gets -1.
  window.List()->setRowCount(kListRowLimit - 1);
  EXPECT_EQ(operations.ListInsertRow(ControlId::超级列表框1), kListRowLimit - 1);
  EXPECT_EQ(operations.ListInsertRow(ControlId::超级列表框1), -1);
  // A caller may pass the -1 of a refused insert straight on as a row; the write is then ignored.
  operations.ListSetCellText(ControlId::超级列表框1, -1, 0, "nowhere");
  EXPECT_EQ(window.List()->rowCount(), kListRowLimit);
}

TEST(QtWindowOperations, FirstCellOfASelectedRowIsEditedInPlace) {
  MainWindow window;
  QtWindowOperations operations(window, [](const MessageBoxRequest&) {});
  operations.ListInsertRow(ControlId::超级列表框1);
  operations.ListSetCellText(ControlId::超级列表框1, 0, 0, "old");
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTableWidget* list = window.List();
  // The item's rectangle is in viewport coordinates, and the clicks below go to the viewport for
  // the same reason.
  const QPoint cell = list->visualItemRect(list->item(0, 0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_TRUE(list->item(0, 0)->isSelected());
  QTest::qWait(QApplication::doubleClickInterval() + 50);  // a second click, not a double click
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
  // Qt opens the editor after a delay, to rule out a double click, so the change of focus is
  // waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != list; }, 2000));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "new");
  // Return goes to the cell editor and commits the text; the window must not take it as a key of
  // its own and close.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->item(0, 0)->text() == "new"; }, 2000));
  EXPECT_TRUE(window.isVisible());
}

TEST(QtWindowOperations, MessageBoxGoesToThePresenterWithCaptionAndIcon) {
  MainWindow window;
  std::vector<MessageBoxRequest> shown;
  QtWindowOperations operations(window, [&](const MessageBoxRequest& request) { shown.push_back(request); });
  operations.ShowMessageBox("\xCA\xFD\xC1\xBF", kMessageBoxErrorStyle);  // 数量
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, QString::fromUtf8("信息："));
  EXPECT_EQ(shown[0].Text, QString::fromUtf8("数量"));
  EXPECT_EQ(shown[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(shown[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  // The style number selects both icon and buttons: 0x40 gives the information icon, and 0x34
  // gives Yes and No in place of the single OK.
  EXPECT_EQ(MessageBoxRequestFor("", 0x40).Icon, QMessageBox::Information);
  EXPECT_EQ(MessageBoxRequestFor("", 0x34).Buttons, QMessageBox::Yes | QMessageBox::No);
}

TEST(QtWindowOperations, TheRealBoxIsModalWithTheCaptionTextAndIconAndChineseButtons) {
  const ChineseStandardTexts chinese;
  EXPECT_TRUE(chinese.Loaded());
  QString caption, text, button;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool modal = false;
  int cursor = -1;
  // Read and closed from inside the box's own modal loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Without a box the variables keep their initial values, an empty caption, NoIcon, false and
    // -1, and the expectations below fail on them.
    if (box == nullptr) return;
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    modal = box->windowModality() == Qt::ApplicationModal && box->parentWidget() == nullptr;
    if (box->button(QMessageBox::Ok) != nullptr) button = box->button(QMessageBox::Ok)->text();
    if (QGuiApplication::overrideCursor() != nullptr) cursor = QGuiApplication::overrideCursor()->shape();
    // Ends the box's modal loop; ShowModalMessageBox returns only after that.
    box->accept();
  });
  {
    // Shown at the end of a fetch: the box waits for the user, so the ordinary pointer.
    const ScopedOverrideCursor busy(Qt::WaitCursor);
    ShowModalMessageBox(MessageBoxRequestFor("\xCA\xFD\xC1\xBF", kMessageBoxErrorStyle));  // 数量
    // The box puts its arrow on top of the busy cursor and must take off just its own, leaving the
    // fetch's in place.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(caption, QString::fromUtf8("信息："));
  EXPECT_EQ(text, QString::fromUtf8("数量"));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_TRUE(modal);
  // Button texts may contain an & that marks the shortcut key; it is not part of the visible text.
  EXPECT_EQ(button.remove('&').toStdString(), "确定");
  EXPECT_EQ(cursor, Qt::ArrowCursor);
}

TEST(QtWindowOperations, PendingMessagesRunAndThePumpNeverWaits) {
  MainWindow window;
  QtWindowOperations operations(window, [](const MessageBoxRequest&) {});
  int ran = 0;
  // A zero timer fires only when events are processed, so the count stays 0 until the pump runs.
  QTimer::singleShot(0, [&] { ++ran; });
  operations.ProcessPendingMessages();
  EXPECT_EQ(ran, 1);
  // Nothing waiting: returns at once (a block here would hang the test).
  operations.ProcessPendingMessages();
  EXPECT_EQ(ran, 1);
}

TEST(QtWindowOperations, AClosedWindowIsGoneForTheHandlers) {
  MainWindow window;
  int boxes = 0;
  QtWindowOperations operations(window, [&](const MessageBoxRequest&) { ++boxes; });
  // Inserted while the window is open, so that the count of 1 checked at the end shows both that
  // the late insert added nothing and that the late clear removed nothing.
  operations.ListInsertRow(ControlId::超级列表框1);
  window.ShowCentred();
  window.close();
  EXPECT_FALSE(window.Clock()->isActive());
  EXPECT_EQ(operations.ListInsertRow(ControlId::超级列表框1), -1);
  operations.ListSetCellText(ControlId::超级列表框1, 0, 0, "late");
  operations.ListDeleteAllRows(ControlId::超级列表框1);
  operations.WriteControlText(ControlId::标签2, "late");
  operations.ShowMessageBox("late", kMessageBoxErrorStyle);
  // The pump must still return when its window is closed, since a handler may be in the middle of
  // its work at that point.
  operations.ProcessPendingMessages();
  EXPECT_EQ(window.List()->rowCount(), 1);
  EXPECT_EQ(operations.ReadControlText(ControlId::标签2), "");
  EXPECT_EQ(boxes, 0);
}

}  // namespace
}  // namespace velthorn
