// The rows of a page's parts, handed over in any order, come out in page order: each part as
// soon as those before it are out (the part being made too, once it is next), or all at the
// end where the run may still fail; a failed run writes nothing held and names the failure of
// its first failing part in page order.
#include "posts/rows_in_order.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_file.h"

namespace velthorn::posts {
namespace {

using velthorn::testing::ScratchFile;

RowBuffer Rows(const std::string& text) {
  RowBuffer rows;
  rows.Append(text);
  return rows;
}

TEST(RowsInOrder, EachPartGoesOutOnceThePartsBeforeItAreOut) {
  const ScratchFile file;
  RowsInOrder order(file.get(), 4, /*holdUntilTheEnd=*/false, 8);
  order.Done(2, Rows("c\n"), 1);
  order.Done(1, Rows("b\n"), 1);
  EXPECT_EQ(file.Written(), "");
  RowBuffer first = Rows("a1\n");
  order.WriteEarly(0, first);  // the first part, while it is being made
  EXPECT_EQ(file.Written(), "a1\n");
  EXPECT_EQ(first.Size(), 0u);
  RowBuffer fourth = Rows("d1\n");
  order.WriteEarly(3, fourth);  // not next: kept with its part
  EXPECT_EQ(fourth.View(), "d1\n");
  first.Append("a2\n");
  order.Done(0, std::move(first), 2);
  EXPECT_EQ(file.Written(), "a1\na2\nb\nc\n");
  fourth.Append("d2\n");
  order.Done(3, std::move(fourth), 2);
  EXPECT_EQ(order.Finish(), std::nullopt);
  EXPECT_EQ(file.Written(), "a1\na2\nb\nc\nd1\nd2\n");
  EXPECT_EQ(order.Count(), 6u);
  // The buffers of parts written out are handed out again, empty.
  const std::optional<RowBuffer> again = order.Start(3);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Size(), 0u);
}

TEST(RowsInOrder, HeldRowsGoOutAtTheEndAndAFailedRunWritesNone) {
  {
    const ScratchFile file;
    RowsInOrder order(file.get(), 3, /*holdUntilTheEnd=*/true, 1);
    EXPECT_TRUE(order.Start(2));  // held rows are not bounded by the parts ahead
    order.Done(2, Rows("c\n"), 1);
    order.Done(0, Rows("a\n"), 1);
    RowBuffer second = Rows("b\n");
    order.WriteEarly(1, second);
    order.Done(1, std::move(second), 1);
    EXPECT_EQ(file.Written(), "");
    EXPECT_EQ(order.Finish(), std::nullopt);
    EXPECT_EQ(file.Written(), "a\nb\nc\n");
  }
  const ScratchFile file;
  RowsInOrder order(file.get(), 4, /*holdUntilTheEnd=*/true, 1);
  order.Done(0, Rows("a\n"), 1);
  order.Failed(3, u"late");
  order.Failed(1, u"first in page order");
  order.Failed(2, u"later");
  EXPECT_FALSE(order.Start(2));
  EXPECT_EQ(order.Finish(), std::u16string(u"first in page order"));
  EXPECT_EQ(file.Written(), "");
}

}  // namespace
}  // namespace velthorn::posts
