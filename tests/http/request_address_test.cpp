// Addresses checked before a request: what is refused and why; and how an address is shown,
// its password never.
#include "http/request_address.h"

#include <gtest/gtest.h>

namespace velthorn {
namespace {

TEST(RequestAddress, AnAddressWithoutAnHttpSchemeOrAHostIsRefusedInPlainWords) {
  struct Case {
    std::string Address;
    std::string Problem;  // empty: a good address
  };
  const Case cases[] = {
      {"http://forum.example/thread-1-1.html", ""},
      {"HTTPS://Forum.Example:8443", ""},
      {"http://[::1]:8080/x", ""},
      {"http://user:pw@127.0.0.1:1/", ""},
      {"forum.example/thread-1-1.html", "the address 'forum.example/thread-1-1.html' has no scheme: begin it with http:// or https://"},
      {"", "the address '' has no scheme: begin it with http:// or https://"},
      {"htp://forum.example/", "the address 'htp://forum.example/' has the scheme 'htp': only http:// and https:// are requested"},
      {"ftp://forum.example/", "the address 'ftp://forum.example/' has the scheme 'ftp': only http:// and https:// are requested"},
      {"http:///path", "the address 'http:///path' has no host"},
      {"http://", "the address 'http://' has no host"},
      {"http://:80/", "the address 'http://:80/' has no host"},
      {"http://h:99999/", "the address 'http://h:99999/' has the port '99999': a port is a number from 1 to 65535"},
      {"http://h:0/", "the address 'http://h:0/' has the port '0': a port is a number from 1 to 65535"},
      {"http://h:8x/", "the address 'http://h:8x/' has the port '8x': a port is a number from 1 to 65535"},
      // A password in the address is never repeated in a message.
      {"http://user:secret@/x", "the address 'http://user:***@/x' has no host"},
      {"user:secret@forum.example", "the address 'user:***@forum.example' has no scheme: begin it with http:// or https://"},
      {"http://user@/x", "the address 'http://user@/x' has no host"},
      {"http://h\\x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Address);
    EXPECT_EQ(AddressProblem(c.Address).value_or(""), c.Problem);
  }
}

// Shown, a password is stars; kept (watch's state and feed), it is left out with its colon.
TEST(RequestAddress, APasswordIsShownAsStarsAndKeptAsNothingWhereverAStackWouldTakeItForOne) {
  struct Case {
    std::string Address;
    std::string Shown;
    std::string Kept;
  };
  const Case cases[] = {
      {"http://u:pw@forum/t-1.html", "http://u:***@forum/t-1.html", "http://u@forum/t-1.html"},
      {"HTTPS://u:pw@Forum:8443", "HTTPS://u:***@Forum:8443", "HTTPS://u@Forum:8443"},
      {"http://u:p@ss@forum/", "http://u:***@forum/", "http://u@forum/"},
      {"http://u:pw@forum\\t-1.html", "http://u:***@forum\\t-1.html", "http://u@forum\\t-1.html"},
      {"http://u@forum/t-1.html", "http://u@forum/t-1.html", "http://u@forum/t-1.html"},
      {"http://:pw@forum/", "http://:***@forum/", "http://@forum/"},
      {"http://u:***@forum/", "http://u:***@forum/", "http://u@forum/"},
      {"http://forum/t?next=http://a:b@c/", "http://forum/t?next=http://a:b@c/", "http://forum/t?next=http://a:b@c/"},
      // Without a scheme (a stack guesses http), or with only the "//" of one.
      {"u:pw@forum/t-1.html", "u:***@forum/t-1.html", "u@forum/t-1.html"},
      {"//u:pw@forum/t-1.html", "//u:***@forum/t-1.html", "//u@forum/t-1.html"},
      {"u:pw@forum/t?from=http://x/", "u:***@forum/t?from=http://x/", "u@forum/t?from=http://x/"},
      {"forum/t-1.html", "forum/t-1.html", "forum/t-1.html"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownAddress(c.Address), c.Shown) << c.Address;
    EXPECT_EQ(AddressWithoutPassword(c.Address), c.Kept) << c.Address;
  }
}

// The user of an address and its password as a stack reads them (percent-escapes decoded),
// and a password put in for a user an address names, escaped as the address needs it.
TEST(RequestAddress, TheUserAndPasswordOfAnAddress) {
  EXPECT_FALSE(UserOf("http://forum/t-1.html"));
  const std::optional<AddressUser> named = UserOf("http://me@forum/t-1.html");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->Name, "me");
  EXPECT_FALSE(named->Password);
  const std::optional<AddressUser> both = UserOf("http://m%65:p%40ss:w@forum/");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->Name, "me");
  EXPECT_EQ(both->Password, "p@ss:w");
  const std::string given = AddressWithPassword("http://me@forum/t-1.html?a=b@c", "p@ss/w:%d");
  EXPECT_EQ(given, "http://me:p%40ss%2Fw%3A%25d@forum/t-1.html?a=b@c");
  EXPECT_EQ(UserOf(given)->Password, "p@ss/w:%d");
  EXPECT_EQ(AddressWithPassword("http://me:old@forum/", "new"), "http://me:new@forum/");
}

}  // namespace
}  // namespace velthorn
