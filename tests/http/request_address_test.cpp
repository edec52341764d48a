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

TEST(RequestAddress, APasswordIsShownAsStarsWhereverAStackWouldTakeItForOne) {
  struct Case {
    std::string Address;
    std::string Shown;
  };
  const Case cases[] = {
      {"http://u:pw@forum/t-1.html", "http://u:***@forum/t-1.html"},
      {"HTTPS://u:pw@Forum:8443", "HTTPS://u:***@Forum:8443"},
      {"http://u:p@ss@forum/", "http://u:***@forum/"},
      {"http://u:pw@forum\\t-1.html", "http://u:***@forum\\t-1.html"},
      {"http://u@forum/t-1.html", "http://u@forum/t-1.html"},
      {"http://forum/t?next=http://a:b@c/", "http://forum/t?next=http://a:b@c/"},
      // Without a scheme (a stack guesses http), or with only the "//" of one.
      {"u:pw@forum/t-1.html", "u:***@forum/t-1.html"},
      {"//u:pw@forum/t-1.html", "//u:***@forum/t-1.html"},
      {"u:pw@forum/t?from=http://x/", "u:***@forum/t?from=http://x/"},
      {"forum/t-1.html", "forum/t-1.html"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownAddress(c.Address), c.Shown) << c.Address;
}

}  // namespace
}  // namespace velthorn
