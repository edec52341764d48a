// The page marker a thread's first page carries and the last page's address it gives, for a
// table of addresses and first pages.
#include "posts/last_page.h"

#include <gtest/gtest.h>

namespace velthorn::posts {
namespace {

struct LastPageCase {
  const char* Address;
  const char* FirstPage;
  const char* Marker;
  const char* LastPage;
};

TEST(LastPage, ThePageFieldTakesTheNumberAndEveryOtherPartStays) {
  const LastPageCase cases[] = {
      {"page-1.html", "<p>< 23){</p>", "-23", "page-23.html"},
      // A thread number that starts with 1 is not the page field.
      {"http://h/thread-1202-1.html", "< 3){", "-3", "http://h/thread-1202-3.html"},
      {"t-17-1.html", "< 23){", "-23", "t-17-23.html"},
      {"thread-123-1-1.html", "< 5){", "-5", "thread-123-5-1.html"},
      {"a-1/b-1.html", "< 5){", "-5", "a-5/b-1.html"},
      {"t-1", "< 4){", "-4", "t-4"},
      // No "-1" that is a page field of its own: the address is the only page there is.
      {"t-12-15.html", "< 3){", "-3", "t-12-15.html"},
      {"page.html", "< 4){", "-4", "page.html"},
      // A first page without a page marker is the thread's last page.
      {"http://h/thread-404-1.html", "<p>one page only</p>", "-", "http://h/thread-404-1.html"},
      {"page-1.html", "x){ y < 3 z", "-", "page-1.html"},
      {"page-1.html", "< ){", "-", "page-1.html"},
      {"", "", "-", ""},
      // The page number is taken as it stands.
      {"page-1.html", "< 1 2 ){ < 9){", "-1 2 ", "page-1 2 .html"},
      // A two-byte character (乗 is 0x81 0x5C) before the field changes nothing.
      {"\x81\x5C-1.html", "< 7){", "-7", "\x81\x5C-7.html"},
  };
  for (const LastPageCase& c : cases) {
    SCOPED_TRACE(std::string(c.Address) + " / " + c.FirstPage);
    const Text marker = PageMarker(c.FirstPage);
    EXPECT_EQ(marker, c.Marker);
    EXPECT_EQ(LastPageAddress(c.Address, marker), c.LastPage);
  }
}

}  // namespace
}  // namespace velthorn::posts
