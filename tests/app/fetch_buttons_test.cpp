// The fetch buttons with the recording double against the local demo forum: rows of the
// last page, replacement, the no-post message, typed addresses, nested clicks and what a
// window's wait for the request is told and given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "support/recording_window.h"
#include "support/test_server.h"
#include "text/utf8.h"

namespace velthorn {
namespace {

using Row = std::vector<Text>;

Row RowOf(const char* meridian, const char* poster, const char* progress, const char* moment) {
  return {TextFromUtf8(meridian), TextFromUtf8(poster), TextFromUtf8(progress), TextFromUtf8(moment)};
}

// The last pages of the demo forum's threads (tests/fixtures/demo_forum.py).
const std::vector<Row>& Thread1LastPage() {
  static const std::vector<Row> rows = {
      RowOf("手阳明大肠经", "孙梦瑶", "进行中 53%", "2024-03-06 09:42:41"),
      RowOf("手少阴心经", "陈子墨", "稳步推进 74%", "2024-03-06 10:25:08"),
      RowOf("足少阴肾经", "罗诗涵", "炉火纯青 95%", "2024-03-06 11:08:35"),
      RowOf("足少阳胆经", "吴若溪", "登堂入室 26%", "2024-03-06 11:51:02"),
      RowOf("督脉", "林清远", "小有所成 47%", "2024-03-06 12:34:29"),
      RowOf("阴维脉", "何静怡", "初窥门径 68%", "2024-03-06 13:17:56"),
  };
  return rows;
}

const std::vector<Row>& Thread2LastPage() {
  static const std::vector<Row> rows = {
      RowOf("足少阴肾经", "唐文博", "小有所成 95%", "2024-03-07 09:08:35"),
      RowOf("足少阳胆经", "李承泽", "初窥门径 26%", "2024-03-07 09:51:02"),
      RowOf("督脉", "王思源", "进行中 47%", "2024-03-07 10:34:29"),
      RowOf("阴维脉", "梁宇航", "稳步推进 68%", "2024-03-07 11:17:56"),
      RowOf("阳跷脉", "郑浩然", "炉火纯青 89%", "2024-03-07 12:00:23"),
  };
  return rows;
}

const Text kNoPostsMessage = TextFromUtf8("获取失败，请检查网址是否有误！数量：0");

// The recording double with a window's wait: the request runs on the calling thread (the
// default), or the wait is given up as a window gives it up; the fetch's question whether
// its page is still wanted can be asked while it waits, and every request is kept.
class WaitingWindow : public RecordingWindow {
 public:
  // Runs in place of the request of the wait of that number (0: the first); the wait then
  // gives up, with the empty text, as a window does once the page would never be shown.
  std::map<std::size_t, std::function<void()>> GiveUpWaits;
  // Every request in the order the fetches handed them over, to be run again later.
  std::vector<PageRequest> Requests;

  Text RunPageRequest(const PageRequest& request, const PageUnwanted& pageUnwanted) override {
    Calls.push_back("RunPageRequest");
    const std::size_t number = Requests.size();
    Requests.push_back(request);
    waits_.push_back(&pageUnwanted);
    Text page;
    if (const auto giveUp = GiveUpWaits.find(number); giveUp != GiveUpWaits.end()) {
      giveUp->second();
    } else {
      page = RecordingWindow::RunPageRequest(request, pageUnwanted);
    }
    waits_.pop_back();
    return page;
  }

  // Whether the innermost waiting fetch's page is unwanted now; false while none waits.
  bool InnermostPageUnwanted() const { return !waits_.empty() && (*waits_.back())(); }

 private:
  std::vector<const PageUnwanted*> waits_;
};

class FetchButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ready());
    window_.ControlTexts[ControlId::编辑框4] = server_.HttpUrl("/forum/thread-202-3.html");
    window_.ControlTexts[ControlId::编辑框6] = server_.HttpUrl("/forum/thread-305-4.html");
  }

  void OnFetchButton1Click() { buttons_.OnFetchButton1Click(); }
  void OnFetchButton2Click() { buttons_.OnFetchButton2Click(); }

  velthorn::testing::TestServer& server_ = velthorn::testing::TestServer::Shared();
  WaitingWindow window_;
  ScopedWindowOperations current_{window_};
  velthorn::FetchButtons buttons_;
};

TEST_F(FetchButtons, Button1ListsThePostsOfThread1sLastPage) {
  OnFetchButton1Click();
  EXPECT_EQ(window_.Rows, Thread1LastPage());
  EXPECT_TRUE(window_.MessageBoxes.empty());
  // The list is emptied before anything is read or downloaded.
  ASSERT_GE(window_.Calls.size(), 2u);
  EXPECT_EQ(window_.Calls[0], "ListDeleteAllRows");
  EXPECT_EQ(window_.Calls[1], "ReadControlText 编辑框4");
}

TEST_F(FetchButtons, EachClickReplacesTheRows) {
  OnFetchButton1Click();
  OnFetchButton2Click();
  EXPECT_EQ(window_.Rows, Thread2LastPage());
  OnFetchButton2Click();
  EXPECT_EQ(window_.Rows, Thread2LastPage());  // the same rows once, not twice
}

TEST_F(FetchButtons, EmptyOrUnusableAddressEndsInTheNoPostMessage) {
  for (const Text& address : {Text(), server_.HttpUrl("/forum/no-such-page.html"), Text("http://127.0.0.1:9/")}) {
    SCOPED_TRACE(address);
    window_.Rows = Thread2LastPage();
    window_.MessageBoxes.clear();
    window_.ControlTexts[ControlId::编辑框4] = address;
    OnFetchButton1Click();
    EXPECT_TRUE(window_.Rows.empty());
    ASSERT_EQ(window_.MessageBoxes.size(), 1u);
    EXPECT_EQ(window_.MessageBoxes[0].Message, kNoPostsMessage);
    EXPECT_EQ(window_.MessageBoxes[0].Style, kMessageBoxErrorStyle);
  }
}

TEST_F(FetchButtons, TheAddressIsReadAtTheMomentOfTheClick) {
  // Typed into 编辑框4 by keyboard: the next click on 按钮1 uses it.
  window_.ControlTexts[ControlId::编辑框4] = server_.HttpUrl("/forum/thread-305-4.html");
  OnFetchButton1Click();
  EXPECT_EQ(window_.Rows, Thread2LastPage());
}

TEST_F(FetchButtons, AFetchStartedInsideAnotherWinsAndTheOuterAddsNoRows) {
  int innerFetches = 0;
  window_.OnPendingMessages = [&] {
    if (innerFetches++ == 0) OnFetchButton2Click();
  };
  OnFetchButton1Click();
  ASSERT_EQ(innerFetches >= 1, true) << "the request let no waiting messages run";
  EXPECT_EQ(window_.Rows, Thread2LastPage());
  EXPECT_TRUE(window_.MessageBoxes.empty());
}

TEST_F(FetchButtons, ASecondClickOnTheSameButtonInsideTheFirstShowsTheRowsOnce) {
  bool clicked = false;
  window_.OnPendingMessages = [&] {
    if (!clicked) {
      clicked = true;
      OnFetchButton1Click();
    }
  };
  OnFetchButton1Click();
  EXPECT_TRUE(clicked);
  EXPECT_EQ(window_.Rows, Thread1LastPage());
}

TEST_F(FetchButtons, TheWaitLearnsWhenALaterClickHasOvertakenItsFetch) {
  EXPECT_FALSE(window_.InnermostPageUnwanted());  // no fetch waiting
  std::vector<bool> overtaken;                    // at each pump of the outer fetch
  bool insideInner = true;
  window_.OnPendingMessages = [&] {
    overtaken.push_back(window_.InnermostPageUnwanted());
    if (overtaken.size() == 1) {
      // The inner fetch's own pumps: it is the latest. Then this hook is in force again.
      window_.OnPendingMessages = [&] { insideInner = insideInner && !window_.InnermostPageUnwanted(); };
      OnFetchButton2Click();
      window_.OnPendingMessages = nullptr;
      overtaken.push_back(window_.InnermostPageUnwanted());
    }
  };
  OnFetchButton1Click();
  ASSERT_GE(overtaken.size(), 2u);
  EXPECT_FALSE(overtaken[0]);
  EXPECT_TRUE(insideInner);
  // From the inner click on, every pump of the outer fetch finds it overtaken.
  EXPECT_EQ(std::count(overtaken.begin() + 1, overtaken.end(), true), overtaken.size() - 1);
  EXPECT_EQ(window_.Rows, Thread2LastPage());
  window_.OnPendingMessages = [&] { overtaken.push_back(window_.InnermostPageUnwanted()); };
  overtaken.clear();
  OnFetchButton1Click();
  EXPECT_THAT(overtaken, ::testing::Each(false)) << "a fetch after an overtaken one is the latest";
}

// A window gives its wait up once a later click has overtaken the fetch: the overtaken fetch
// then shows neither rows nor the no-post message, whichever button the later click was.
TEST_F(FetchButtons, AFetchWhoseWaitWasGivenUpForALaterClickShowsNothing) {
  for (const bool sameButton : {false, true}) {
    SCOPED_TRACE(sameButton ? "the same button" : "the other button");
    window_.Requests.clear();
    window_.GiveUpWaits = {{0, [&] {
                              EXPECT_FALSE(window_.InnermostPageUnwanted());
                              sameButton ? OnFetchButton1Click() : OnFetchButton2Click();
                              EXPECT_TRUE(window_.InnermostPageUnwanted());
                            }}};
    OnFetchButton1Click();
    EXPECT_EQ(window_.Rows, sameButton ? Thread1LastPage() : Thread2LastPage());
    EXPECT_TRUE(window_.MessageBoxes.empty());
    EXPECT_EQ(window_.Requests.size(), 2u);
  }
}

// The request may end on its own thread long after its fetch gave it up and returned: it
// needs nothing of the fetch, nor of the window that has gone.
TEST_F(FetchButtons, ARequestGivenUpStillRunsToItsEndAfterItsFetchHasReturned) {
  window_.GiveUpWaits = {{0, [&] { window_.Closed = true; }}};
  OnFetchButton1Click();
  ASSERT_EQ(window_.Requests.size(), 1u);
  EXPECT_TRUE(window_.Rows.empty());
  EXPECT_TRUE(window_.MessageBoxes.empty());
  window_.ControlTexts[ControlId::编辑框4] = server_.HttpUrl("/forum/thread-305-4.html");
  const Text page = window_.Requests[0]();
  EXPECT_NE(page.find(TextFromUtf8("孙梦瑶")), Text::npos) << "the request kept the address of its click";
}

TEST_F(FetchButtons, ANewFetchAfterAnOvertakenOneFillsTheListAgain) {
  bool clicked = false;
  window_.OnPendingMessages = [&] {
    if (!clicked) {
      clicked = true;
      OnFetchButton2Click();
    }
  };
  OnFetchButton1Click();
  window_.OnPendingMessages = nullptr;
  OnFetchButton1Click();
  EXPECT_EQ(window_.Rows, Thread1LastPage());
}

TEST_F(FetchButtons, AWindowClosedDuringTheFetchIsLeftAlone) {
  window_.Rows = Thread2LastPage();
  window_.OnPendingMessages = [&] { window_.Closed = true; };
  OnFetchButton1Click();
  // Emptied before the close; after it the fetch runs to its end without list or box.
  EXPECT_TRUE(window_.Rows.empty());
  EXPECT_TRUE(window_.MessageBoxes.empty());
  EXPECT_THAT(window_.Calls, ::testing::Contains("ListInsertRow"));
}

}  // namespace
}  // namespace velthorn
