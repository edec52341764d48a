// The fetch buttons with the recording double against the local demo forum: rows of the
// last page, replacement, the no-post message, typed addresses and nested clicks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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

class FetchButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ready());
    window_.ControlTexts[ControlId::编辑框4] = server_.HttpUrl("/forum/thread-202-3.html");
    window_.ControlTexts[ControlId::编辑框6] = server_.HttpUrl("/forum/thread-305-4.html");
  }

  velthorn::testing::TestServer& server_ = velthorn::testing::TestServer::Shared();
  RecordingWindow window_;
  ScopedWindowOperations current_{window_};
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

TEST_F(FetchButtons, TheRunningFetchKnowsWhenALaterClickHasOvertakenIt) {
  EXPECT_FALSE(RunningFetchOvertaken());  // no fetch running
  std::vector<bool> overtaken;            // at each pump of the outer fetch
  bool insideInner = true;
  window_.OnPendingMessages = [&] {
    overtaken.push_back(RunningFetchOvertaken());
    if (overtaken.size() == 1) {
      // The inner fetch's own pumps: it is the latest. Then this hook is in force again.
      window_.OnPendingMessages = [&] { insideInner = insideInner && !RunningFetchOvertaken(); };
      OnFetchButton2Click();
      window_.OnPendingMessages = nullptr;
      overtaken.push_back(RunningFetchOvertaken());
    }
  };
  OnFetchButton1Click();
  ASSERT_GE(overtaken.size(), 2u);
  EXPECT_FALSE(overtaken[0]);
  EXPECT_TRUE(insideInner);
  // From the inner click on, every pump of the outer fetch finds it overtaken.
  EXPECT_EQ(std::count(overtaken.begin() + 1, overtaken.end(), true), overtaken.size() - 1);
  EXPECT_EQ(window_.Rows, Thread2LastPage());
  EXPECT_FALSE(RunningFetchOvertaken());
  window_.OnPendingMessages = nullptr;
  OnFetchButton1Click();
  EXPECT_FALSE(RunningFetchOvertaken());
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
