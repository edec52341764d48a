// The window end to end, offscreen, against the local demo forum: discovery at start, the
// two buttons, the no-post message through an injected box, the clock, a close during a
// fetch, a slow fetch that the window outlives, clicks and a close during a slow fetch, the
// rendered picture, and the program's own --screenshot run and arguments.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/qt/qt_main_window.h"
#include "app/qt/qt_screenshot.h"
#include "app/qt/qt_window_operations.h"
#include "support/test_server.h"
#include "text/utf8.h"

// Readable failures: Qt strings print as UTF-8.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace velthorn {
namespace {

// The Qt operations with the configuration taken from a directory of the test's own.
class TestDirectoryOperations : public QtWindowOperations {
 public:
  TestDirectoryOperations(MainWindow& window, MessageBoxPresenter presenter, Text directory)
      : QtWindowOperations(window, std::move(presenter)), directory_(std::move(directory)) {}
  Text ProgramDirectory() override { return directory_; }

 private:
  Text directory_;
};

class QtApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ready());
    ASSERT_TRUE(directory_.isValid());
    std::ofstream config(directory_.filePath(QString::fromUtf8("配置.ini")).toStdString(), std::ios::binary);
    config << TextFromUtf8("[帖子1]\r\n网址1=" + server_.HttpUrl("/forum/thread-202-1.html") + "\r\n[帖子2]\r\n网址2=" +
                           server_.HttpUrl("/forum/thread-305-1.html") + "\r\n");
    config.close();
    current_.emplace(operations_);
    // As the program wires it.
    window_.SetHandlers({OnClockTick, [this] { buttons_.OnFetchButton1Click(); },
                         [this] { buttons_.OnFetchButton2Click(); }});
    OnMainWindowCreated();
    window_.ShowCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // A request given up goes on waiting for its server on its own thread: with the slow
  // server gone it ends, and nothing of it is left when the test program ends.
  void TearDown() override {
    slowServer_.reset();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !operations_.AnyRequestRunning(); }, 20000))
        << "a request given up did not end once its server had gone";
  }

  // A page that a server of the test's own answers only after kSlowPageSeconds: anything
  // that ends sooner did not wait for it.
  std::string SlowPage() {
    if (!slowServer_) slowServer_.emplace(/*demoOnly=*/true);
    EXPECT_TRUE(slowServer_->Ready());
    return slowServer_->HttpUrl("/fault/stall?gap=" + std::to_string(kSlowPageSeconds));
  }

  QString Cell(int row, int column) const {
    QTableWidgetItem* item = window_.List()->item(row, column);
    return item == nullptr ? QString() : item->text();
  }
  QString Edit(ControlId id) const { return qobject_cast<QLineEdit*>(window_.Control(id))->text(); }
  void Click(ControlId button) { QTest::mouseClick(window_.Control(button), Qt::LeftButton); }

  void SetEdit(ControlId id, const std::string& text) {
    qobject_cast<QLineEdit*>(window_.Control(id))->setText(QString::fromStdString(text));
  }
  QPushButton* Button(ControlId id) const { return qobject_cast<QPushButton*>(window_.Control(id)); }
  static int OverrideCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor == nullptr ? -1 : int(cursor->shape());
  }

  velthorn::testing::TestServer& server_ = velthorn::testing::TestServer::Shared();
  QTemporaryDir directory_;
  MainWindow window_;
  std::vector<MessageBoxRequest> boxes_;
  TestDirectoryOperations operations_{window_, [this](const MessageBoxRequest& box) { boxes_.push_back(box); },
                                      TextFromUtf8(directory_.path().toStdString())};
  std::optional<ScopedWindowOperations> current_;
  FetchButtons buttons_;
  std::optional<velthorn::testing::TestServer> slowServer_;

  static constexpr int kSlowPageSeconds = 30;
};

TEST_F(QtApplication, StartUpWorksOutBothLastPages) {
  EXPECT_EQ(Edit(ControlId::编辑框3), "-3");
  EXPECT_EQ(Edit(ControlId::编辑框4), QString::fromStdString(server_.HttpUrl("/forum/thread-202-3.html")));
  EXPECT_EQ(Edit(ControlId::编辑框5), "-4");
  EXPECT_EQ(Edit(ControlId::编辑框6), QString::fromStdString(server_.HttpUrl("/forum/thread-305-4.html")));
}

TEST_F(QtApplication, Button1ShowsTheRowsAndButton2ReplacesThem) {
  Click(ControlId::按钮1);
  ASSERT_EQ(window_.List()->rowCount(), 6);
  EXPECT_EQ(Cell(0, 0), QString::fromUtf8("手阳明大肠经"));
  EXPECT_EQ(Cell(0, 1), QString::fromUtf8("孙梦瑶"));
  EXPECT_EQ(Cell(0, 2), QString::fromUtf8("进行中 53%"));
  EXPECT_EQ(Cell(0, 3), "2024-03-06 09:42:41");
  EXPECT_EQ(Cell(5, 0), QString::fromUtf8("阴维脉"));

  Click(ControlId::按钮2);
  ASSERT_EQ(window_.List()->rowCount(), 5);
  EXPECT_EQ(Cell(0, 0), QString::fromUtf8("足少阴肾经"));
  EXPECT_EQ(Cell(4, 1), QString::fromUtf8("郑浩然"));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(QtApplication, AnEmptyAddressEndsInTheMessage) {
  Click(ControlId::按钮1);
  qobject_cast<QLineEdit*>(window_.Control(ControlId::编辑框4))->clear();
  Click(ControlId::按钮1);
  EXPECT_EQ(window_.List()->rowCount(), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].Caption, QString::fromUtf8("信息："));
  EXPECT_EQ(boxes_[0].Text, QString::fromUtf8("获取失败，请检查网址是否有误！数量：0"));
  EXPECT_EQ(boxes_[0].Icon, QMessageBox::Critical);
}

// The label changes within two seconds to the local time of the tick that changed it: the
// second it was seen in, or the one before.
TEST_F(QtApplication, TheClockLabelShowsTheLocalTimeWithinTwoSeconds) {
  const auto textAt = [](std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    const DateTime time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec};
    return QString::fromStdString(TextToUtf8(DateTimeToText(time)));
  };
  auto* clock = qobject_cast<QLabel*>(window_.Control(ControlId::标签2));
  const QString before = clock->text();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clock->text() != before; }, 2500));
  const std::time_t seen = std::time(nullptr);
  EXPECT_TRUE(clock->text() == textAt(seen) || clock->text() == textAt(seen - 1))
      << clock->text().toStdString() << " at " << textAt(seen).toStdString();
}

TEST_F(QtApplication, ClosingDuringAFetchTouchesNoWindowAndEndsTheProgram) {
  bool closedInsideTheFetch = false;
  int rowsAfterTheFetch = -1;
  QTimer::singleShot(0, &window_, [&] {
    operations_.ListInsertRow(ControlId::超级列表框1);
    // Waiting when the click starts, so it is handled inside the fetch's message pump.
    QTimer::singleShot(0, &window_, [this] { window_.close(); });
    qobject_cast<QPushButton*>(window_.Control(ControlId::按钮1))->click();
    closedInsideTheFetch = window_.IsClosed();
    rowsAfterTheFetch = window_.List()->rowCount();
  });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  giveUp.start(30000);

  // The message loop ends because the window was closed, once the fetch has returned.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(closedInsideTheFetch);
  // Emptied by the fetch while the window was open, and filled by nothing after the close.
  EXPECT_EQ(rowsAfterTheFetch, 0);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(QtApplication, DuringASlowFetchTheClockGoesOnAndEscEndsTheProgramAtOnce) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  SetEdit(ControlId::编辑框4, SlowPage());
  auto* clock = qobject_cast<QLabel*>(window_.Control(ControlId::标签2));
  bool fetching = false;
  bool busyDuringTheFetch = false;
  bool clockTickedDuringTheFetch = false;
  QString clockAtTheClick;
  // Runs only while events are handled: during the fetch, that is inside its waits.
  QTimer watch;
  watch.setInterval(50);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!fetching || clockTickedDuringTheFetch) return;
    busyDuringTheFetch = OverrideCursor() == Qt::WaitCursor;
    if (clock->text() == clockAtTheClick) return;
    clockTickedDuringTheFetch = true;
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window_, Qt::Key_Escape);
  });
  QTimer::singleShot(0, &window_, [&] {
    clockAtTheClick = clock->text();
    fetching = true;
    watch.start();
    Button(ControlId::按钮1)->click();
    fetching = false;
  });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  giveUp.start(60000);
  QElapsedTimer elapsed;
  elapsed.start();

  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_LT(elapsed.elapsed(), kSlowPageSeconds * 1000) << "the program waited for the server";
  EXPECT_TRUE(clockTickedDuringTheFetch);
  EXPECT_TRUE(busyDuringTheFetch);
  EXPECT_TRUE(window_.IsClosed());
  EXPECT_EQ(OverrideCursor(), -1);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(QtApplication, AClickDuringASlowFetchShowsTheNewerFetchAndTheOvertakenOneStopsWaiting) {
  SetEdit(ControlId::编辑框4, SlowPage());
  bool clickedInsideTheFetch = false;
  QTimer::singleShot(300, &window_, [&] {
    clickedInsideTheFetch = true;
    Button(ControlId::按钮2)->click();
  });
  QElapsedTimer elapsed;
  elapsed.start();
  Button(ControlId::按钮1)->click();
  EXPECT_LT(elapsed.elapsed(), kSlowPageSeconds * 1000) << "the overtaken fetch waited for the server";
  EXPECT_TRUE(clickedInsideTheFetch);
  ASSERT_EQ(window_.List()->rowCount(), 5);
  EXPECT_EQ(Cell(0, 0), QString::fromUtf8("足少阴肾经"));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(OverrideCursor(), -1);
}

TEST_F(QtApplication, ThePictureShowsTheChineseText) {
  EXPECT_TRUE(QFontMetrics(window_.font()).inFont(QChar(0x83B7)));  // 获
  Click(ControlId::按钮1);
  const QString file = directory_.filePath("window.png");
  ASSERT_TRUE(SaveWindowPicture(window_, file));
  const QImage picture(file);
  ASSERT_EQ(picture.size(), window_.size());

  const auto countPixels = [&](QRect area, auto wanted) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) count += wanted(picture.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
  };
  const auto red = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
  const auto dark = [](QColor c) { return c.lightness() < 100; };
  // 注意校准系统时间 in red, 系统时间： in black, and the first row's 冲脉.
  EXPECT_GT(countPixels(window_.Control(ControlId::标签3)->geometry(), red), 60);
  EXPECT_GT(countPixels(window_.Control(ControlId::标签1)->geometry(), dark), 30);
  QTableWidget* list = window_.List();
  const QRect firstCell = list->visualItemRect(list->item(0, 0)).translated(list->viewport()->mapTo(&window_, QPoint()));
  EXPECT_GT(countPixels(firstCell, dark), 15);
}

TEST(VelthornProgram, RendersItselfToAPictureAndEnds) {
  QTemporaryDir directory;
  const QString file = directory.filePath("shot.png");
  QProcess program;
  program.start(VELTHORN_PROGRAM, {"--screenshot", file});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  // The client area: the outer size less whatever frame the platform reports.
  const QImage picture(file);
  EXPECT_LE(picture.width(), MainWindow::kOuterWidth);
  EXPECT_GE(picture.width(), 368);
  EXPECT_LE(picture.height(), MainWindow::kOuterHeight);
  EXPECT_GE(picture.height(), 392);

  // Without any display the window cannot be created: a clear error, no abort.
  QProcess noDisplay;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  noDisplay.setProcessEnvironment(environment);
  noDisplay.start(VELTHORN_PROGRAM, {});
  ASSERT_TRUE(noDisplay.waitForFinished(60000));
  EXPECT_EQ(noDisplay.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(noDisplay.exitCode(), 1);
  EXPECT_TRUE(noDisplay.readAllStandardError().contains("no display"));

}

// A picture run says on stderr what the window would have shown (its message box) and nothing
// of Qt's own: no word about the runtime folder, the offscreen platform or the fonts.
TEST(VelthornProgram, APictureRunSaysOnlyWhatTheWindowWouldShow) {
  QTemporaryDir home;
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("XDG_RUNTIME_DIR");
  environment.insert("XDG_CONFIG_HOME", home.path());  // no 配置.ini: the fetch shows its message
  program.setProcessEnvironment(environment);
  program.start(VELTHORN_PROGRAM, {"--screenshot", home.filePath("shot.png")});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(program.readAllStandardError().toStdString(), "信息： 获取失败，请检查网址是否有误！数量：0\n");
}

// --first-page-limits shortens the start-up downloads' limits: against a forum that takes the
// connection and never answers, the window is made (here its picture saved) once the
// shortened wait for an answer has passed, not after the platform's 30 seconds.
TEST(VelthornProgram, TheStartUpDownloadsKeepToTheShortenedLimits) {
  velthorn::testing::TestServer neverAnswers(/*demoOnly=*/true);
  ASSERT_TRUE(neverAnswers.Ready());
  QTemporaryDir home;
  ASSERT_TRUE(QDir(home.path()).mkpath("velthorn"));
  // Thread 1 is not configured, so that the fetch of --screenshot ends at once.
  std::ofstream(home.filePath(QString::fromUtf8("velthorn/配置.ini")).toStdString(), std::ios::binary)
      << TextFromUtf8("[帖子2]\r\n网址2=" + neverAnswers.HttpUrl("/fault/stall?gap=120") + "\r\n");
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", home.path());
  program.setProcessEnvironment(environment);
  program.start(VELTHORN_PROGRAM,
                {"--screenshot", home.filePath("shot.png"), "--first-page-limits", "60000,1000,120000"});
  ASSERT_TRUE(program.waitForFinished(20000)) << "the start-up download kept to the platform's limits";
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  EXPECT_TRUE(QImage(home.filePath("shot.png")).width() > 0);
}

TEST(VelthornProgram, SaysWhatIsWrongWithItsArguments) {
  struct Case {
    QStringList Arguments;
    int ExitCode;
    const char* Says;  // on stdout for --help, on stderr otherwise
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: velthorn"},
      {{"-h"}, 0, "usage: velthorn"},
      {{"--version"}, 0, "velthorn " VELTHORN_PROJECT_VERSION "\n"},
      {{"--bogus"}, 2, "velthorn: unknown option '--bogus'\nTry 'velthorn --help'.\n"},
      {{"--screenshot", "x.png", "--button", "3"}, 2, "velthorn: --button takes 1 or 2, not '3'\nTry 'velthorn --help'.\n"},
      {{"--screenshot", "x.png", "--button"}, 2, "velthorn: --button needs a value\nTry 'velthorn --help'.\n"},
      {{"--screenshot"}, 2, "velthorn: --screenshot needs a value\nTry 'velthorn --help'.\n"},
      {{"--screenshot", "a.png", "--screenshot", "b.png"}, 2, "velthorn: --screenshot is given more than once\nTry 'velthorn --help'.\n"},
      {{"--button", "2"}, 2, "velthorn: --button requires --screenshot\nTry 'velthorn --help'.\n"},
      {{"--screenshot", "/missing/dir/x.png"}, 1, "cannot save the picture as /missing/dir/x.png"},
      {{"--first-page-limits", "1000,1000"}, 2,
       "velthorn: --first-page-limits takes three whole numbers of milliseconds, CONNECT,RECEIVE,TOTAL, not "
       "'1000,1000'\nTry 'velthorn --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    QProcess program;
    program.start(VELTHORN_PROGRAM, c.Arguments);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), c.ExitCode);
    const QByteArray said = c.ExitCode == 0 ? program.readAllStandardOutput() : program.readAllStandardError();
    EXPECT_TRUE(said.contains(c.Says)) << said.toStdString();
  }
}

// Help that could not be written (a full disk) is no success, as for velthorn-cli.
TEST(VelthornProgram, HelpOrVersionThatCannotBeWrittenIsAFailure) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    QProcess program;
    program.setStandardOutputFile("/dev/full");
    program.start(VELTHORN_PROGRAM, {option});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardError().toStdString(), "velthorn: cannot write the output: No space left on device\n");
  }
}

}  // namespace
}  // namespace velthorn
