// A thread's fetch as the window makes it: the start-up discovery (the first page by the
// runtime's plain GET, its page marker, the last page's address), then WebRequest and the
// posts of each page to read, as the fetch buttons read them. Every failure names what failed
// and why.
#include "watch/thread_fetch.h"

#include <algorithm>
#include <utility>

#include "http/body_buffer.h"
#include "http/redirect_follower.h"
#include "http/web_request.h"
#include "posts/layout_hints.h"
#include "posts/page_posts.h"
#include "posts/page_rules.h"
#include "posts/saved_page.h"
#include "runtime/platform_runtime.h"
#include "text/utf8.h"
#include "watch/login_page.h"
#include "watch/shown_address.h"

namespace velthorn::watch {

namespace {

bool IsSuccessStatus(const Text& status) { return status.size() >= 3 && status[0] == '2'; }

// A page's bytes as they arrive, for the posts layer to read as it reads every page.
class PageBytes final : public ResponseBodySink {
 public:
  bool Take(std::string_view bytes) override {
    ReserveBodyRoom(bytes_, bytes_.size() + bytes.size());
    bytes_.append(bytes);
    return true;
  }
  void Clear() { bytes_.clear(); }
  Text TakeText() { return posts::PageTextOf(std::move(bytes_)); }

 private:
  ByteBuffer bytes_;
};

// A page's text through WebRequest as the fetch buttons ask for it, within the thread's
// deadline, its bytes read by the posts layer. With `watchForLogin` the follower shows each
// redirect here, one hop at a time: a hop to a login form is a failure of its own (`location`
// receives where it went), and the cookies each answer sets are its own host's. With
// `cookies`, each request carries those that match its address and the cookies its response
// sets are kept.
std::string RequestPage(const Text& address, bool watchForLogin, WatchCookies* cookies, const RequestDeadline& deadline,
                        Text& page, Text& status, Text& location) {
  Text headers;
  std::string cause;
  PageBytes bytes;
  // The user and password of the address go to its own host alone.
  const std::string host = HostOf(TextToUtf8(address));
  const std::optional<AddressUser> user = UserOf(TextToUtf8(address));
  const bool withCredentials = user && user->Password;
  const auto request = [&](const Text& url, bool noRedirect) {
    const std::string utf8 = TextToUtf8(url);
    const bool credentials = withCredentials && HostOf(utf8) == host;
    Text cookieLine = cookies != nullptr ? TextFromUtf8(cookies->LineFor(utf8)) : Text();
    headers.clear();
    bytes.Clear();
    WebRequest({.Url = url,
                .RequestCookies = cookies != nullptr ? &cookieLine : nullptr,
                .ResponseHeaders = cookies != nullptr || noRedirect ? &headers : nullptr,
                .NoRedirect = noRedirect,
                .SiteUser = credentials ? TextFromUtf8(user->Name) : Text(),
                .SitePassword = credentials ? TextFromUtf8(*user->Password) : Text(),
                .RedirectLocation = noRedirect ? &location : nullptr,
                .StatusText = &status,
                .BodySink = &bytes,
                .Deadline = deadline,
                .FailureCause = &cause});
    if (cookies != nullptr) cookies->TakeResponse(utf8, headers);
  };
  if (!watchForLogin) {
    request(address, false);
  } else {
    std::string login;
    const auto requestHop = [&](const Hop& hop) {
      location.clear();
      request(hop.Url, true);
      HopResponse response;
      response.Ends = RequestFailed(status);
      response.Headers = headers;
      return response;
    };
    const auto lookAtRedirect = [&](const Hop&, const Text&, const Hop&) {
      login = LoginRequiredReason(location, Text());
      return login.empty() ? RedirectVerdict::Follow : RedirectVerdict::Stop;
    };
    const ChainOutcome chain = FollowRedirects({.Url = address, .Verb = "GET"}, requestHop, lookAtRedirect);
    if (chain.End == ChainEnd::Stopped) return login;
    if (chain.End == ChainEnd::TooManyRedirects) return TooManyRedirectsCause();
  }
  page = bytes.TakeText();
  if (RequestFailed(status)) {
    const std::string said = status.empty() ? std::string("no response") : TextToUtf8(status);
    return cause.empty() ? said : said + " (" + cause + ")";
  }
  return {};
}

// Reads one page into `read`; on failure gives what went wrong.
std::string ReadPage(const posts::Layout& layout, bool windowsWay, WatchCookies* cookies,
                     const RequestDeadline& deadline, const Text& address, PageRead& read, std::string& title) {
  read.Address = KeptAddressOf(address);
  Text status;
  Text location;
  Text page;
  if (std::string problem = RequestPage(address, !windowsWay, cookies, deadline, page, status, location);
      !problem.empty()) {
    return problem;
  }
  Text message;
  read.Posts = posts::PagePosts(layout, page, message);
  title = posts::PageTitle(page);
  if (read.Posts.empty()) {
    // A page of a forum that another layout reads is no login page; it is the layout's to tell.
    const std::string hint = posts::NoPostsHint(layout, page);
    if (const std::string login = LoginRequiredReason(location, page); hint.empty() && !login.empty()) return login;
    std::string problem = "no posts";
    if (!IsSuccessStatus(status)) problem += " (HTTP " + TextToUtf8(status) + ")";
    if (!message.empty()) problem += ": " + TextToUtf8(message);
    if (!hint.empty()) problem += "; " + hint;
    return problem;
  }
  return {};
}

// The first page: by the plain GET of the start-up, the window's way; otherwise through
// WebRequest as every other page. Gives what went wrong, or nothing.
std::string ReadFirstPage(const WatchedThread& thread, bool windowsWay, WatchCookies* cookies,
                          const RequestDeadline& deadline, Text& firstPage) {
  if (windowsWay) {
    HttpGetResult download = PlatformHttpGet(thread.Address, deadline);
    // The body's text, up to its first zero byte, as BytesToText gives it, without a copy.
    firstPage = std::move(download.Body);
    firstPage.resize(std::min(firstPage.size(), firstPage.find('\0')));
    if (!firstPage.empty()) return {};
    return download.Cause.empty() ? std::string("nothing arrived") : download.Cause;
  }
  Text status;
  Text location;
  return RequestPage(thread.Address, true, cookies, deadline, firstPage, status, location);
}

// The last page as the first page gives it, into `fetch` with the warnings it calls for (the
// one of a missing marker also in `markerHint`); false when the first page's marker names no
// page at all (`fetch.Error` says so).
bool TakeLastPage(const posts::Layout& layout, const WatchedThread& thread, const Text& firstPage,
                  const posts::LastPageFound& last, ThreadFetch& fetch, std::string& markerHint) {
  if (last.OverlongMarker > 0) {
    fetch.Error = "first page " + fetch.Address + ": its page marker (the text between \"< \" and \"){\") is " +
                  std::to_string(last.OverlongMarker) + " bytes long, too long for a page number";
    return false;
  }
  fetch.LastPageAddress = ShownAddressOf(last.Address);
  fetch.LastPage = last.Number;
  if (!fetch.LastPage && last.Address == thread.Address) fetch.LastPage = 1;  // the first page is the last
  markerHint = last.Number ? std::string() : posts::MissingMarkerHint(layout, firstPage);
  if (!markerHint.empty()) fetch.Warnings.push_back(markerHint);
  if (const std::string hint = posts::OnePageAddressHint(layout, thread.Address); !hint.empty()) {
    fetch.Warnings.push_back(hint);
  }
  return true;
}

using PageToRead = std::pair<Text, std::optional<long long>>;

// From the page seen last time on, each by its number, the newest as found; at most
// `maxPages` of them, so that whatever number a page claims, the round stays short. The next
// round goes on from the last page read.
std::vector<PageToRead> PagesToRead(const posts::Layout& layout, const Text& firstAddress,
                                    const Text& lastPageAddress, std::optional<long long> lastPage,
                                    std::optional<long long> previousLastPage, int maxPages) {
  std::vector<PageToRead> addresses;
  if (previousLastPage && lastPage && *previousLastPage < *lastPage) {
    // An address without a page number in it names the same page whatever the number.
    const std::optional<Text> from = posts::PageAddress(layout, firstAddress, *previousLastPage);
    if (from && *from != lastPageAddress) {
      // Counted up to the last page to read, never past it: the numbers may reach the top of
      // their range.
      const long long last =
          *previousLastPage + std::min<long long>(*lastPage - *previousLastPage, std::max(maxPages, 2) - 1);
      for (long long number = *previousLastPage;; ++number) {
        addresses.emplace_back(number == *lastPage
                                   ? lastPageAddress
                                   : posts::PageAddress(layout, firstAddress, number).value_or(lastPageAddress),
                               number);
        if (number == last) break;
      }
    }
  }
  if (addresses.empty()) addresses.emplace_back(lastPageAddress, lastPage);
  return addresses;
}

// What failed on a page: the page's own problem, and what the first page's marker adds to it.
std::string PageFailure(const posts::Layout& layout, const posts::LastPageFound& last, const std::string& markerHint,
                        bool isLastPage, const std::string& shownAddress, const std::string& problem) {
  std::string error = (isLastPage ? "last page " : "page ") + shownAddress + ": " + problem;
  // A first page without a page number in its marker points at no real last page: say so as
  // well.
  if (last.MarkerIsNoNumber) {
    error += "; the first page's page marker (the text between \"< \" and \"){\") is no page number";
  } else if (!layout.Pager && !last.Number) {
    error += "; the first page has no page marker";
    if (!markerHint.empty()) error += " (" + markerHint + ")";
  }
  return error;
}

}  // namespace

ThreadFetch FetchThread(const WatchedThread& thread, std::optional<long long> previousLastPage, int maxPages,
                        const RequestDeadline& deadline) {
  ThreadFetch fetch;
  fetch.Number = thread.Number;
  fetch.Address = ShownAddressOf(thread.Address);
  fetch.Key = KeptAddressOf(thread.Address);
  if (!thread.Problem.empty()) {
    fetch.Error = thread.Problem;
    return fetch;
  }
  // The window's way, unless a layout says otherwise: the first page by the plain GET of the
  // start-up; other layouts read it through WebRequest as every other page, charset and all.
  const posts::Layout& layout =
      thread.PageLayout ? *thread.PageLayout : *posts::BuiltInLayout(posts::kDefaultLayoutName);
  WatchCookies* cookies = thread.Cookies.get();
  // The start-up download takes no cookies: with them the first page comes through WebRequest.
  const bool windowsWay = thread.PageLayout == nullptr && cookies == nullptr;

  Text firstPage;
  if (const std::string problem = ReadFirstPage(thread, windowsWay, cookies, deadline, firstPage); !problem.empty()) {
    fetch.Error = "first page " + fetch.Address + ": " + problem;
    return fetch;
  }
  const posts::LastPageFound last = posts::FindLastPage(layout, thread.Address, firstPage);
  std::string markerHint;
  if (!TakeLastPage(layout, thread, firstPage, last, fetch, markerHint)) return fetch;
  // Its text is not needed again: a large page is not held while the next ones are read.
  Text().swap(firstPage);

  for (const auto& [address, number] :
       PagesToRead(layout, thread.Address, last.Address, fetch.LastPage, previousLastPage, maxPages)) {
    PageRead read;
    read.Number = number;
    const std::string problem = ReadPage(layout, windowsWay, cookies, deadline, address, read, fetch.Title);
    if (!problem.empty()) {
      fetch.Error = PageFailure(layout, last, markerHint, address == last.Address, ShownAddressOf(address), problem);
      if (fetch.Pages.empty()) fetch.Warnings.clear();
      return fetch;  // with the pages read before
    }
    fetch.Pages.push_back(std::move(read));
  }
  return fetch;
}

}  // namespace velthorn::watch
