// What a request's address must be before anything is sent: an absolute http or https
// address with a host. Checked up front by the command line (request, watch --url), so that
// a mistyped address is a usage error in plain words rather than a failed request. And how
// an address is shown: never with its password.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velthorn {

// Where the authority of an address lies, as the HTTP stacks split it: after "://", after a
// leading "//", or from the start of an address without a scheme (one that a stack guesses
// http for), up to the first "/", "?", "#" or backslash. Its user information is what stands
// before its last "@".
struct AddressAuthority {
  std::size_t Start = 0;      // the authority's first byte
  std::size_t HostStart = 0;  // just after the user information's "@"; Start when there is none
  std::size_t End = 0;        // just after the authority
};
AddressAuthority AuthorityOf(std::string_view address);

// The address with the password of its user information shown as "***"
// ("http://u:***@host/t-1.html"), with or without a scheme; an address without one as it is.
std::string ShownAddress(std::string_view address);

// The address without the password of its user information, its user name kept
// ("http://u@host/t-1.html"), as watch keeps an address: what names a thread, whatever its
// password; an address without a password as it is.
std::string AddressWithoutPassword(std::string_view address);

// The user information of an address, its percent-escapes decoded as the stacks decode them.
struct AddressUser {
  std::string Name;
  std::optional<std::string> Password;  // none when the address gives none
};
std::optional<AddressUser> UserOf(std::string_view address);

// The address with `password` for the user it names, in place of any it has, escaped as
// user information is.
std::string AddressWithPassword(std::string_view address, std::string_view password);

// Why no request can be made to `address`, in English, quoting it with the password of its
// user information shown as "***"; none when it is an http or https address with a host
// (and a port, if any, from 1 to 65535).
std::optional<std::string> AddressProblem(std::string_view address);

}  // namespace velthorn
