// The platform-independent operations: the clock text and bytes to text, and the current
// operations of each thread.
#include "seams/window_operations.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "support/recording_window.h"

namespace velthorn {
namespace {

// 年 月 日 时 分 秒 in code page 936.
#define NIAN "\xC4\xEA"
#define YUE "\xD4\xC2"
#define RI "\xC8\xD5"
#define SHI "\xCA\xB1"
#define FEN "\xB7\xD6"
#define MIAO "\xC3\xEB"

struct ClockCase {
  const char* Name;
  DateTime Moment;
  const char* Expected;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.Name; }

class ClockText : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockText, LeavesOutTrailingZeroParts) {
  EXPECT_EQ(DateTimeToText(GetParam().Moment), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ClockText,
    testing::Values(
        ClockCase{"AllParts", {2024, 3, 5, 14, 7, 9}, "2024" NIAN "3" YUE "5" RI "14" SHI "7" FEN "9" MIAO},
        ClockCase{"SingleDigitsWithoutLeadingZeros", {2024, 3, 5, 8, 5, 3}, "2024" NIAN "3" YUE "5" RI "8" SHI "5" FEN "3" MIAO},
        ClockCase{"ZeroSecondsDropTheSeconds", {2024, 3, 5, 14, 30, 0}, "2024" NIAN "3" YUE "5" RI "14" SHI "30" FEN},
        ClockCase{"FullHourDropsMinutesToo", {2024, 3, 5, 9, 0, 0}, "2024" NIAN "3" YUE "5" RI "9" SHI},
        ClockCase{"MinutesAfterMidnightKeepHourZero", {2024, 3, 5, 0, 5, 0}, "2024" NIAN "3" YUE "5" RI "0" SHI "5" FEN},
        ClockCase{"SecondsWithZeroHourAndMinute", {2024, 3, 5, 0, 0, 7}, "2024" NIAN "3" YUE "5" RI "0" SHI "0" FEN "7" MIAO},
        ClockCase{"MidnightIsTheDateAlone", {2024, 3, 5, 0, 0, 0}, "2024" NIAN "3" YUE "5" RI},
        ClockCase{"LastSecondOfTheYear", {2024, 12, 31, 23, 59, 59}, "2024" NIAN "12" YUE "31" RI "23" SHI "59" FEN "59" MIAO}),
    [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.Name); });

TEST(BytesToText, StopsAtTheFirstZeroByte) {
  EXPECT_EQ(BytesToText(ByteBuffer("ab\0cd", 5)), "ab");
  EXPECT_EQ(BytesToText(ByteBuffer("\0x", 2)), "");
  EXPECT_EQ(BytesToText("\xD6\xD0<html>"), "\xD6\xD0<html>");
  EXPECT_EQ(BytesToText(""), "");
}

// A window that takes rows only one at a time gets a block of rows as one insert and then its
// cells in column order for each row, and the block ends at the row the list refuses.
TEST(ListAppendRows, ByDefaultInsertsEachRowThenSetsItsCellsAndStopsAtARefusedRow) {
  RecordingWindow window;
  window.RowLimit = 2;
  const std::u16string_view cells[] = {u"a", u"b", u"\u4E2D", u"", u"e", u"f"};
  EXPECT_EQ(window.ListAppendRows(ControlId::超级列表框1, ListRows{cells, 2}), 2u);
  const std::vector<std::string> expected = {
      "ListInsertRow", "ListSetCellText 0 0 a", "ListSetCellText 0 1 b", "ListInsertRow",
      "ListSetCellText 1 0 \xD6\xD0", "ListSetCellText 1 1 ", "ListInsertRow"};
  EXPECT_EQ(window.Calls, expected);
  EXPECT_EQ(window.Rows[1][0], "\xD6\xD0");
  window.RowLimit = SIZE_MAX;
  EXPECT_EQ(window.ListAppendRows(ControlId::超级列表框1, ListRows{cells, 3}), 2u);
  EXPECT_EQ(window.Rows.size(), 4u);
}

TEST(CurrentWindowOperations, ScopedOperationsAreInstalledAndRestored) {
  // Without a platform the quiet stand-in answers: nothing shown, nothing fetched.
  EXPECT_EQ(Window().ListInsertRow(ControlId::超级列表框1), -1);
  EXPECT_EQ(Window().HttpGet("http://127.0.0.1/"), "");
  RecordingWindow outer;
  {
    ScopedWindowOperations installOuter(outer);
    RecordingWindow inner;
    {
      ScopedWindowOperations installInner(inner);
      Window().WriteControlText(ControlId::标签2, "inner");
    }
    Window().WriteControlText(ControlId::标签2, "outer");
    EXPECT_EQ(inner.ControlTexts[ControlId::标签2], "inner");
  }
  EXPECT_EQ(outer.ControlTexts[ControlId::标签2], "outer");
  EXPECT_EQ(Window().ReadControlText(ControlId::标签2), "");
}

TEST(CurrentWindowOperations, EachThreadHasItsOwn) {
  RecordingWindow mine;
  ScopedWindowOperations installMine(mine);
  std::promise<void> installed;
  std::promise<void> checked;
  RecordingWindow theirs;
  std::thread other([&] {
    // A thread starts with the quiet stand-in, whatever the thread that started it installed.
    EXPECT_EQ(Window().ListInsertRow(ControlId::超级列表框1), -1);
    ScopedWindowOperations installTheirs(theirs);
    Window().WriteControlText(ControlId::标签2, "theirs");
    installed.set_value();
    checked.get_future().wait();
    Window().WriteControlText(ControlId::标签3, "theirs");
  });
  installed.get_future().wait();
  // While the other thread has its own installed, this one still reaches its own.
  Window().WriteControlText(ControlId::标签2, "mine");
  checked.set_value();
  other.join();
  EXPECT_EQ(mine.ControlTexts[ControlId::标签2], "mine");
  EXPECT_EQ(mine.ControlTexts.count(ControlId::标签3), 0u);
  EXPECT_EQ(theirs.ControlTexts[ControlId::标签2], "theirs");
  EXPECT_EQ(theirs.ControlTexts[ControlId::标签3], "theirs");
}

TEST(ControlNames, NameEveryControl) {
  EXPECT_STREQ(ControlName(ControlId::编辑框4), "编辑框4");
  EXPECT_STREQ(ControlName(ControlId::超级列表框1), "超级列表框1");
  EXPECT_STREQ(ControlName(static_cast<ControlId>(1)), "?");
}

}  // namespace
}  // namespace velthorn
