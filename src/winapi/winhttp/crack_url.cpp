// WinHttpCrackUrl of the stand-in: splits an absolute http or https address into the parts
// of URL_COMPONENTS, as pointers into the caller's string or as copies into its buffers.
#include <algorithm>
#include <string_view>

#include "winapi/winhttp/winhttp_standin.h"

namespace standin {

namespace {

// A range in UTF-16 units counted from the start of the whole address, not of the authority, so
// that FillComponent can add Start to the caller's pointer directly.
struct Part {
  std::size_t Start = 0;
  std::size_t Length = 0;
};

bool IsAsciiLetter(char16_t unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }

// Only `text` is folded, so `lowerCase` has to be in lower case already; letters outside ASCII
// must match exactly.
bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    if (unit != lowerCase[i]) return false;
  }
  return true;
}

// A host name may not hold spaces, controls or the characters that delimit other parts.
bool IsValidHost(std::u16string_view host) {
  if (host.empty()) return false;
  constexpr std::u16string_view kForbidden = u" <>\"{}|\\^`%@/?#";
  return std::none_of(host.begin(), host.end(), [&](char16_t unit) {
    return unit < 0x20 || unit == 0x7F || kForbidden.find(unit) != std::u16string_view::npos;
  });
}

// Fills one component: length 0 means not asked for; a null pointer asks for a pointer
// into the address; a buffer receives a terminated copy when it is large enough.
bool FillComponent(LPCWSTR url, const Part& part, LPWSTR& pointer, DWORD& length) {
  if (length == 0) return true;
  if (pointer == nullptr) {
    // The pointer lands inside the caller's address, so the part is not terminated there and lasts
    // only as long as that string; the length marks its end.
    pointer = const_cast<LPWSTR>(url + part.Start);
    length = static_cast<DWORD>(part.Length);
    return true;
  }
  // The terminator needs a unit too, so a length equal to the part is too small. For a part of 3
  // units, a room of 3 fails and reports 4; a room of 4 succeeds and reports 3.
  if (length <= part.Length) {
    length = static_cast<DWORD>(part.Length + 1);
    return false;
  }
  std::copy_n(url + part.Start, part.Length, pointer);
  pointer[part.Length] = 0;
  length = static_cast<DWORD>(part.Length);
  return true;
}

}  // namespace

BOOL WinHttpCrackUrl(LPCWSTR url, DWORD urlLength, DWORD /*flags*/, URL_COMPONENTS* components) {
  if (url == nullptr || components == nullptr || components->dwStructSize != sizeof(URL_COMPONENTS)) return FALSE;
  // A length of 0 means that the address is terminated and is measured here; otherwise exactly
  // urlLength units are read.
  const std::u16string_view address =
      urlLength == 0 ? std::u16string_view(url) : std::u16string_view(url, urlLength);
  if (address.empty()) return FALSE;

  const std::size_t schemeEnd = address.find(u"://");
  if (schemeEnd == std::u16string_view::npos || schemeEnd == 0) return FALSE;
  const std::u16string_view scheme = address.substr(0, schemeEnd);
  if (!std::all_of(scheme.begin(), scheme.end(), IsAsciiLetter)) return FALSE;
  INTERNET_SCHEME schemeNumber;
  INTERNET_PORT defaultPort;
  if (EqualsIgnoringCase(scheme, u"http")) {
    schemeNumber = INTERNET_SCHEME_HTTP;
    defaultPort = INTERNET_DEFAULT_HTTP_PORT;
  } else if (EqualsIgnoringCase(scheme, u"https")) {
    schemeNumber = INTERNET_SCHEME_HTTPS;
    defaultPort = INTERNET_DEFAULT_HTTPS_PORT;
  } else {
    return FALSE;
  }

  const std::size_t authorityStart = schemeEnd + 3;
  // The authority is cut off first, so that an @ or a colon in the path or query is not taken for
  // a user name or port.
  std::size_t authorityEnd = address.find_first_of(u"/?#", authorityStart);
  if (authorityEnd == std::u16string_view::npos) authorityEnd = address.size();
  const std::u16string_view authority = address.substr(authorityStart, authorityEnd - authorityStart);

  Part user{authorityStart, 0}, password{authorityStart, 0};
  std::size_t hostStart = authorityStart;
  // The last @ separates the host, while the first colon separates the password: "a@b:c:d@h" gives
  // user "a@b", password "c:d" and host "h".
  const std::size_t at = authority.rfind(u'@');
  if (at != std::u16string_view::npos) {
    const std::u16string_view userInfo = authority.substr(0, at);
    const std::size_t colon = userInfo.find(u':');
    user = {authorityStart, colon == std::u16string_view::npos ? userInfo.size() : colon};
    if (colon != std::u16string_view::npos) password = {authorityStart + colon + 1, userInfo.size() - colon - 1};
    hostStart = authorityStart + at + 1;
  }

  std::size_t hostEnd;
  // The colons inside a bracketed IPv6 address are not port separators, so the host ends at the
  // bracket, which stays part of it: "[::1]:8080" gives the host "[::1]".
  if (hostStart < authorityEnd && address[hostStart] == u'[') {
    const std::size_t close = address.find(u']', hostStart);
    if (close == std::u16string_view::npos || close >= authorityEnd) return FALSE;
    hostEnd = close + 1;
  } else {
    hostEnd = address.find(u':', hostStart);
    if (hostEnd == std::u16string_view::npos || hostEnd > authorityEnd) hostEnd = authorityEnd;
  }
  const Part host{hostStart, hostEnd - hostStart};
  const std::u16string_view hostText = address.substr(host.Start, host.Length);
  if (hostText.front() != u'[' ? !IsValidHost(hostText) : hostText.size() < 3) return FALSE;

  INTERNET_PORT port = defaultPort;
  if (hostEnd < authorityEnd) {
    // Reached only after a bracketed host, as in "[::1]x"; the other form ends at a colon or at
    // the authority's end.
    if (address[hostEnd] != u':') return FALSE;
    const std::u16string_view digits = address.substr(hostEnd + 1, authorityEnd - hostEnd - 1);
    if (!digits.empty()) {
      // Five digits give at most 99999, so the sum cannot overflow before the range check below;
      // "00080" is still accepted as 80.
      if (digits.size() > 5) return FALSE;
      unsigned value = 0;
      for (char16_t unit : digits) {
        if (unit < u'0' || unit > u'9') return FALSE;
        value = value * 10 + (unit - u'0');
      }
      if (value == 0 || value > 65535) return FALSE;
      port = static_cast<INTERNET_PORT>(value);
    }
  }

  std::size_t pathEnd = address.find_first_of(u"?#", authorityEnd);
  if (pathEnd == std::u16string_view::npos) pathEnd = address.size();
  const Part path{authorityEnd, pathEnd - authorityEnd};
  const Part extraInfo{pathEnd, address.size() - pathEnd};
  const Part schemePart{0, schemeEnd};

  // The first write to the caller's structure; an address refused above leaves it untouched.
  components->nScheme = schemeNumber;
  components->nPort = port;
  bool filled = FillComponent(url, schemePart, components->lpszScheme, components->dwSchemeLength);
  // &= instead of && keeps filling after a part that did not fit, so one failed call reports the
  // needed length of every buffer that is too small.
  filled &= FillComponent(url, host, components->lpszHostName, components->dwHostNameLength);
  filled &= FillComponent(url, user, components->lpszUserName, components->dwUserNameLength);
  filled &= FillComponent(url, password, components->lpszPassword, components->dwPasswordLength);
  filled &= FillComponent(url, path, components->lpszUrlPath, components->dwUrlPathLength);
  filled &= FillComponent(url, extraInfo, components->lpszExtraInfo, components->dwExtraInfoLength);
  return filled ? TRUE : FALSE;
}

}  // namespace standin
