// A thread's fetch over a window of its own: the start-up discovery (the first page by the
// plain GET, its page marker, the last page's address), then WebRequest and ShowPosts for
// each page to read, as the fetch buttons run them. Every failure names what failed and why.
#include "watch/thread_fetch.h"

#include <algorithm>
#include <utility>

#include "http/redirect_rules.h"
#include "http/request_limits.h"
#include "http/web_request.h"
#include "text/utf8.h"
#include "watch/fetch_window.h"
#include "watch/layout_hints.h"
#include "watch/login_page.h"
#include "watch/page_posts.h"
#include "watch/page_rules.h"
#include "watch/shown_address.h"

namespace velthorn::watch {

namespace {

bool IsSuccessStatus(const Text& status) { return status.size() >= 3 && status[0] == '2'; }

// A page's text through WebRequest, as the fetch buttons get it. With `watchForLogin` each
// redirect is followed here, one hop at a time: a hop to a login form is a failure of its own
// (`location` receives where it went), and the cookies each answer sets are its own host's.
// With `cookies`, each request carries those that match its address and the cookies its
// response sets are kept.
std::string RequestPage(const Text& address, bool watchForLogin, WatchCookies* cookies, Text& page, Text& status,
                        Text& location) {
  Text headers;
  const auto request = [&](const Text& url, bool noRedirect) {
    const std::string utf8 = TextToUtf8(url);
    Text cookieLine = cookies != nullptr ? TextFromUtf8(cookies->LineFor(utf8)) : Text();
    headers.clear();
    page = WebRequest({.Url = url,
                       .RequestCookies = cookies != nullptr ? &cookieLine : nullptr,
                       .ResponseHeaders = cookies != nullptr || noRedirect ? &headers : nullptr,
                       .NoRedirect = noRedirect,
                       .RedirectLocation = noRedirect ? &location : nullptr,
                       .StatusText = &status});
    if (cookies != nullptr) cookies->TakeResponse(utf8, headers);
  };
  if (!watchForLogin) {
    request(address, false);
  } else {
    Text hop = address;
    for (int hops = 0;; ++hops) {
      location.clear();
      request(hop, true);
      if (RequestFailed(status)) break;
      const std::optional<RedirectHop> next = NextRedirectHop(headers, hop, "GET");
      if (!next) break;
      if (const std::string login = LoginRequiredReason(location, Text()); !login.empty()) return login;
      if (hops == kMaxRedirectHops) return "more than " + std::to_string(kMaxRedirectHops) + " redirects";
      hop = next->Url;
    }
  }
  if (RequestFailed(status)) {
    const std::string cause = LastRequestErrorCause();
    const std::string said = status.empty() ? std::string("no response") : TextToUtf8(status);
    return cause.empty() ? said : said + " (" + cause + ")";
  }
  return {};
}

// Reads one page into `read`; on failure gives what went wrong.
std::string ReadPage(const Layout& layout, bool windowsWay, WatchCookies* cookies, const Text& address,
                     PageRead& read, std::string& title) {
  read.Address = ShownAddressOf(address);
  Text status;
  Text location;
  Text page;
  if (std::string problem = RequestPage(address, !windowsWay, cookies, page, status, location); !problem.empty()) {
    return problem;
  }
  Text message;
  read.Posts = PagePosts(layout, page, message);
  title = PageTitle(page);
  if (read.Posts.empty()) {
    // A page of a forum that another layout reads is no login page; it is the layout's to tell.
    const std::string hint = NoPostsHint(layout, page);
    if (const std::string login = LoginRequiredReason(location, page); hint.empty() && !login.empty()) return login;
    std::string problem = "no posts";
    if (!IsSuccessStatus(status)) problem += " (HTTP " + TextToUtf8(status) + ")";
    if (!message.empty()) problem += ": " + TextToUtf8(message);
    if (!hint.empty()) problem += "; " + hint;
    return problem;
  }
  return {};
}

}  // namespace

ThreadFetch FetchThread(const WatchedThread& thread, std::optional<long long> previousLastPage, int maxPages,
                        const HttpGetLimits& firstPageLimits) {
  ThreadFetch fetch;
  fetch.Number = thread.Number;
  fetch.Address = ShownAddressOf(thread.Address);
  if (!thread.Problem.empty()) {
    fetch.Error = thread.Problem;
    return fetch;
  }
  // The window's way, unless a layout says otherwise: the first page by the plain GET of the
  // start-up; other layouts read it through WebRequest as every other page, charset and all.
  const Layout& layout = thread.PageLayout ? *thread.PageLayout : *BuiltInLayout(kDefaultLayoutName);
  WatchCookies* cookies = thread.Cookies.get();
  // The start-up download takes no cookies: with them the first page comes through WebRequest.
  const bool windowsWay = thread.PageLayout == nullptr && cookies == nullptr;

  FetchWindow window(firstPageLimits);
  ScopedWindowOperations installed(window);
  Text firstPage;
  if (windowsWay) {
    firstPage = BytesToText(Window().HttpGet(thread.Address));
    if (firstPage.empty()) {
      const std::string cause = LastRequestErrorCause();
      fetch.Error = "first page " + fetch.Address + ": " + (cause.empty() ? std::string("nothing arrived") : cause);
      return fetch;
    }
  } else {
    Text status;
    Text location;
    if (const std::string problem = RequestPage(thread.Address, true, cookies, firstPage, status, location);
        !problem.empty()) {
      fetch.Error = "first page " + fetch.Address + ": " + problem;
      return fetch;
    }
  }
  const LastPageFound last = FindLastPage(layout, thread.Address, firstPage);
  if (last.OverlongMarker > 0) {
    fetch.Error = "first page " + fetch.Address + ": its page marker (the text between \"< \" and \"){\") is " +
                  std::to_string(last.OverlongMarker) + " bytes long, too long for a page number";
    return fetch;
  }
  const Text& lastPageAddress = last.Address;
  fetch.LastPageAddress = ShownAddressOf(lastPageAddress);
  fetch.LastPage = last.Number;
  if (!fetch.LastPage && lastPageAddress == thread.Address) fetch.LastPage = 1;  // the first page is the last
  const std::string markerHint = last.Number ? std::string() : MissingMarkerHint(layout, firstPage);
  if (!markerHint.empty()) fetch.Warnings.push_back(markerHint);
  if (const std::string hint = OnePageAddressHint(layout, thread.Address); !hint.empty()) {
    fetch.Warnings.push_back(hint);
  }

  // From the page seen last time on, each by its number, the newest as found; at most
  // `maxPages` of them, so that whatever number a page claims, the round stays short. The
  // next round goes on from the last page read.
  std::vector<std::pair<Text, std::optional<long long>>> addresses;
  if (previousLastPage && fetch.LastPage && *previousLastPage < *fetch.LastPage) {
    // An address without a page number in it names the same page whatever the number.
    const std::optional<Text> from = PageAddress(layout, thread.Address, *previousLastPage);
    if (from && *from != lastPageAddress) {
      // Counted up to the last page to read, never past it: the numbers may reach the top of
      // their range.
      const long long last =
          *previousLastPage + std::min<long long>(*fetch.LastPage - *previousLastPage, std::max(maxPages, 2) - 1);
      for (long long number = *previousLastPage;; ++number) {
        addresses.emplace_back(number == *fetch.LastPage
                                   ? lastPageAddress
                                   : PageAddress(layout, thread.Address, number).value_or(lastPageAddress),
                               number);
        if (number == last) break;
      }
    }
  }
  if (addresses.empty()) addresses.emplace_back(lastPageAddress, fetch.LastPage);

  for (const auto& [address, number] : addresses) {
    PageRead read;
    read.Number = number;
    const std::string problem = ReadPage(layout, windowsWay, cookies, address, read, fetch.Title);
    if (!problem.empty()) {
      fetch.Error = (address == lastPageAddress ? "last page " : "page ") + read.Address + ": " + problem;
      // A first page without a page number in its marker points at no real last page: say so
      // as well.
      if (last.MarkerIsNoNumber) {
        fetch.Error += "; the first page's page marker (the text between \"< \" and \"){\") is no page number";
      } else if (!layout.Pager && !last.Number) {
        fetch.Error += "; the first page has no page marker";
        if (!markerHint.empty()) fetch.Error += " (" + markerHint + ")";
      }
      if (fetch.Pages.empty()) fetch.Warnings.clear();
      return fetch;  // with the pages read before
    }
    fetch.Pages.push_back(std::move(read));
  }
  return fetch;
}

}  // namespace velthorn::watch
