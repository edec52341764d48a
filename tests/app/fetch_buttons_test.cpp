// The fetch buttons with the recording double against the local demo forum: rows of the
// last page, replacement, the no-post message, typed addresses and nested clicks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/platform/recording_window.h"
#include "support/test_server.h"
#include "text/utf8.h"

namespace velthorn {
namespace {

using Row = std::vector<Text>;

Row RowOf(const char* meridian, const char* poster, const char* progress, const char* moment) {
  return {TextFromUtf8(meridian), TextFromUtf8(poster), TextFromUtf8(progress), TextFromUtf8(moment)};
}

// The last pages of the demo forum's threads (tests/fixtures/demo_forum.py).
const std::vector<Row>& Thread101LastPage() {
  static const std::vector<Row> rows = {
      RowOf("冲脉", "周明轩", "初窥门径 84%", "2024-03-06 08:51:58"),
      RowOf("阳维脉", "唐文博", "进行中 15%", "2024-03-06 09:34:25"),
      RowOf("手太阴肺经", "李承泽", "稳步推进 36%", "2024-03-06 10:17:52"),
      RowOf("足太阴脾经", "王思源", "炉火纯青 57%", "2024-03-06 11:00:19"),
      RowOf("足太阳膀胱经", "梁宇航", "登堂入室 78%", "2024-03-06 11:43:46"),
      RowOf("手少阳三焦经", "郑浩然", "小有所成 99%", "2024-03-06 12:26:13"),
  };
  return rows;
}

const std::vector<Row>& Thread202LastPage() {
  static const std::vector<Row> rows = {
      RowOf("足太阳膀胱经", "宋佳琪", "初窥门径 58%", "2024-03-07 09:42:06"),
      RowOf("手少阳三焦经", "孙梦瑶", "进行中 79%", "2024-03-07 10:25:33"),
      RowOf("任脉", "陈子墨", "稳步推进 10%", "2024-03-07 11:08:00"),
      RowOf("带脉", "罗诗涵", "炉火纯青 31%", "2024-03-07 11:51:27"),
      RowOf("阴跷脉", "吴若溪", "登堂入室 52%", "2024-03-07 12:34:54"),
  };
  return rows;
}

const Text kNoPostsMessage = TextFromUtf8("获取失败，请检查网址是否有误！数量：0");

class FetchButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ready());
    window_.ControlTexts[ControlId::编辑框4] = server_.HttpUrl("/forum/thread-101-3.html");
    window_.ControlTexts[ControlId::编辑框6] = server_.HttpUrl("/forum/thread-202-4.html");
  }

  velthorn::testing::TestServer& server_ = velthorn::testing::TestServer::Shared();
  RecordingWindow window_;
  ScopedWindowOperations current_{window_};
};

TEST_F(FetchButtons, Button1ListsThePostsOfThread1sLastPage) {
  OnFetchButton1Click();
  EXPECT_EQ(window_.Rows, Thread101LastPage());
  EXPECT_TRUE(window_.MessageBoxes.empty());
  // The list is emptied before anything is read or downloaded.
  ASSERT_GE(window_.Calls.size(), 2u);
  EXPECT_EQ(window_.Calls[0], "ListDeleteAllRows");
  EXPECT_EQ(window_.Calls[1], "ReadControlText 编辑框4");
}

TEST_F(FetchButtons, EachClickReplacesTheRows) {
  OnFetchButton1Click();
  OnFetchButton2Click();
  EXPECT_EQ(window_.Rows, Thread202LastPage());
  OnFetchButton2Click();
  EXPECT_EQ(window_.Rows, Thread202LastPage());  // the same rows once, not twice
}

TEST_F(FetchButtons, EmptyOrUnusableAddressEndsInTheNoPostMessage) {
  for (const Text& address : {Text(), server_.HttpUrl("/forum/no-such-page.html"), Text("http://127.0.0.1:9/")}) {
    SCOPED_TRACE(address);
    window_.Rows = Thread202LastPage();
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
  window_.ControlTexts[ControlId::编辑框4] = server_.HttpUrl("/forum/thread-202-4.html");
  OnFetchButton1Click();
  EXPECT_EQ(window_.Rows, Thread202LastPage());
}

TEST_F(FetchButtons, AFetchStartedInsideAnotherWinsAndTheOuterAddsNoRows) {
  int innerFetches = 0;
  window_.OnPendingMessages = [&] {
    if (innerFetches++ == 0) OnFetchButton2Click();
  };
  OnFetchButton1Click();
  ASSERT_EQ(innerFetches >= 1, true) << "the request let no waiting messages run";
  EXPECT_EQ(window_.Rows, Thread202LastPage());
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
  EXPECT_EQ(window_.Rows, Thread101LastPage());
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
  EXPECT_EQ(window_.Rows, Thread101LastPage());
}

}  // namespace
}  // namespace velthorn
