// A thread's fetch as the window makes it: the start-up discovery (the first page by the
// runtime's plain GET, its page marker, the last page's address), then WebRequest and the
// posts of each page to read, as the fetch buttons read them. A forum engine's layout reads
// each page as it was served, every character of it, and its pager gives the last page.
// Every failure names what failed and why.
#include "watch/thread_fetch.h"

#include <algorithm>
#include <utility>

#include "http/body_buffer.h"
#include "http/redirect_follower.h"
#include "http/web_request.h"
#include "posts/engine_signs.h"
#include "posts/layout_hints.h"
#include "posts/layout_page.h"
#include "posts/login_page.h"
#include "posts/page_posts.h"
#include "posts/page_rules.h"
#include "posts/saved_page.h"
#include "posts/unit_search.h"
#include "regex/regex_object.h"
#include "regex/show_posts.h"
#include "runtime/platform_runtime.h"
#include "text/utf8.h"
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
  const ByteBuffer& Bytes() const { return bytes_; }
  Text TakeText() { return posts::PageTextOf(std::move(bytes_)); }

 private:
  ByteBuffer bytes_;
};

// A page's text through WebRequest as the fetch buttons ask for it, within the thread's
// deadline, its bytes read by the posts layer. With `watchForLogin` the follower shows each
// redirect here, one hop at a time: a hop to a login form is a failure of its own (`location`
// receives where it went), and the cookies each answer sets are its own host's. With
// `cookies`, each request carries those that match its address and the cookies its response
// sets are kept. With `bytes`, the body as it was served too.
std::string RequestPage(const Text& address, bool watchForLogin, WatchCookies* cookies, const RequestDeadline& deadline,
                        Text& page, Text& status, Text& location, ByteBuffer* bytes = nullptr) {
  Text headers;
  std::string cause;
  PageBytes body;
  // The user and password of the address go to its own host alone.
  const std::string host = HostOf(TextToUtf8(address));
  const std::optional<AddressUser> user = UserOf(TextToUtf8(address));
  const bool withCredentials = user && user->Password;
  const auto request = [&](const Text& url, bool noRedirect) {
    const std::string utf8 = TextToUtf8(url);
    const bool credentials = withCredentials && HostOf(utf8) == host;
    Text cookieLine = cookies != nullptr ? TextFromUtf8(cookies->LineFor(utf8)) : Text();
    headers.clear();
    body.Clear();
    WebRequest({.Url = url,
                .RequestCookies = cookies != nullptr ? &cookieLine : nullptr,
                .ResponseHeaders = cookies != nullptr || noRedirect ? &headers : nullptr,
                .NoRedirect = noRedirect,
                .SiteUser = credentials ? TextFromUtf8(user->Name) : Text(),
                .SitePassword = credentials ? TextFromUtf8(*user->Password) : Text(),
                .RedirectLocation = noRedirect ? &location : nullptr,
                .StatusText = &status,
                .BodySink = &body,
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
      login = posts::LoginRequiredReason(location, Text());
      return login.empty() ? RedirectVerdict::Follow : RedirectVerdict::Stop;
    };
    const ChainOutcome chain = FollowRedirects({.Url = address, .Verb = "GET"}, requestHop, lookAtRedirect);
    if (chain.End == ChainEnd::Stopped) return login;
    if (chain.End == ChainEnd::TooManyRedirects) return TooManyRedirectsCause();
  }
  if (bytes != nullptr) *bytes = body.Bytes();
  page = body.TakeText();
  if (RequestFailed(status)) {
    const std::string said = status.empty() ? std::string("no response") : TextToUtf8(status);
    return cause.empty() ? said : said + " (" + cause + ")";
  }
  return {};
}

// The posts of a page by the layout: by one pattern over its text, or by the engine's reader
// over its bytes as served.
std::vector<posts::Post> PostsOf(const posts::Layout& layout, const Text& page, const ByteBuffer& bytes, Text& message,
                                 std::string& failure) {
  if (!layout.ReadsEnginePages()) return posts::PagePosts(layout, page, message, &failure);
  posts::LayoutPage read = posts::ReadFetchedPage(layout, page, bytes);
  failure = std::move(read.Failure);
  if (read.Posts.empty()) message = read.Ran ? NoPostsMessage() : FetchFailedMessage();
  return std::move(read.Posts);
}

// Reads one page into `read`; on failure gives what went wrong.
std::string ReadPage(const posts::Layout& layout, bool windowsWay, WatchCookies* cookies,
                     const RequestDeadline& deadline, const Text& address, PageRead& read, std::string& title) {
  read.Address = KeptAddressOf(address);
  Text status;
  Text location;
  Text page;
  ByteBuffer bytes;
  if (std::string problem = RequestPage(address, !windowsWay, cookies, deadline, page, status, location,
                                        layout.ReadsEnginePages() ? &bytes : nullptr);
      !problem.empty()) {
    return problem;
  }
  Text message;
  std::string failure;
  read.Posts = PostsOf(layout, page, bytes, message, failure);
  title = posts::PageTitle(page);
  if (read.Posts.empty()) {
    // A page of a forum that another layout reads is no login page; it is the layout's to tell.
    const std::string hint = posts::NoPostsHint(layout, page);
    if (const std::string login = posts::LoginRequiredReason(location, page); hint.empty() && !login.empty()) return login;
    std::string problem = "no posts";
    if (!IsSuccessStatus(status)) problem += " (HTTP " + TextToUtf8(status) + ")";
    if (!message.empty()) problem += ": " + TextToUtf8(message);
    if (!failure.empty()) problem += " (" + failure + ")";
    if (!hint.empty()) problem += "; " + hint;
    return problem;
  }
  return {};
}

// The first page: by the plain GET of the start-up, the window's way; otherwise through
// WebRequest as every other page. Gives what went wrong, or nothing.
std::string ReadFirstPage(const Text& address, bool windowsWay, WatchCookies* cookies, const RequestDeadline& deadline,
                          const HttpGetLimits& limits, Text& firstPage, ByteBuffer& bytes) {
  if (windowsWay) {
    HttpGetResult download = PlatformHttpGet(address, limits, deadline);
    bytes.clear();
    // The body's text, up to its first zero byte, as BytesToText gives it, without a copy: the
    // window takes the body as it came.
    firstPage = std::move(download.Body);
    firstPage.resize(std::min(firstPage.size(), firstPage.find('\0')));
    // The window takes an error page as the page; watch names the error instead of what that
    // page lacks.
    if (!download.Status.empty() && !IsSuccessStatus(download.Status)) return "HTTP " + TextToUtf8(download.Status);
    if (!firstPage.empty()) return {};
    return download.Cause.empty() ? std::string("nothing arrived") : download.Cause;
  }
  Text status;
  Text location;
  return RequestPage(address, true, cookies, deadline, firstPage, status, location, &bytes);
}

// The layout a thread's first page asks for, when none was named: the window's where its
// pattern finds posts there, else that of the engine the page comes from, else the window's
// (`placed` false: nothing on the page said which).
const posts::Layout& LayoutOfFirstPage(const Text& firstPage, std::string_view bytes, bool& placed) {
  const posts::Layout& window = *posts::BuiltInLayout(posts::kDefaultLayoutName);
  placed = true;
  if (posts::WindowFindsAPost(firstPage)) return window;
  const posts::Layout* engine = posts::BuiltInLayout(posts::EngineOfPageBytes(bytes));
  placed = engine != nullptr;
  return placed ? *engine : window;
}

// The first address again, asking for the oldest posts first where the first page shows its
// thread newest first (a Discuz! thread its author set so): then its last page holds the
// newest, as in any other thread. The address as it was otherwise.
Text InThreadOrder(const posts::Layout& layout, const Text& firstAddress, std::string_view firstBytes) {
  if (!layout.Order) return firstAddress;
  const std::optional<std::u16string> units = posts::PageUnits(firstBytes, std::nullopt);
  std::string failure;
  const auto newest = units ? posts::Search(layout.Order->NewestFirst, posts::SearchText(*units), false, failure) : nullptr;
  if (!newest || newest->MatchCount() == 0) return firstAddress;
  for (const posts::AddressForm& form : layout.Order->OldestFirst) {
    RegexObject place;
    if (place.Create(form.Pattern, firstAddress, /*CaseSensitive=*/false, /*MultilineMode=*/false, /*FindAll=*/false) &&
        place.MatchCount() > 0) {
      return place.ReplaceMatches(form.Replacement);
    }
  }
  return firstAddress;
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

// The last page as an engine's first page tells it, its pages counted by their posts where
// its addresses are: by its pager, else by its own posts when more pages follow.
posts::LastPageFound EngineLastPage(const posts::Layout& layout, const Text& firstAddress, const Text& firstPage,
                                    std::string_view bytes, std::optional<long long>& perPage) {
  posts::LayoutPage first = posts::ReadFetchedPage(layout, firstPage, bytes);
  if (!first.Numbers.PerPage && first.Numbers.Last.value_or(1) > 1 && !first.Posts.empty()) {
    first.Numbers.PerPage = static_cast<long long>(first.Posts.size());
  }
  perPage = first.Numbers.PerPage;
  return posts::FindLastPage(layout, firstAddress, first.Numbers);
}

using PageToRead = std::pair<Text, std::optional<long long>>;

// From the page seen last time on, each by its number, the newest as found; at most
// `maxPages` of them, so that whatever number a page claims, the round stays short. The next
// round goes on from the last page read.
std::vector<PageToRead> PagesToRead(const posts::Layout& layout, const Text& firstAddress,
                                    const Text& lastPageAddress, std::optional<long long> lastPage,
                                    std::optional<long long> previousLastPage, int maxPages,
                                    std::optional<long long> perPage) {
  std::vector<PageToRead> addresses;
  if (previousLastPage && lastPage && *previousLastPage < *lastPage) {
    // An address without a page number in it names the same page whatever the number.
    const std::optional<Text> from = posts::PageAddress(layout, firstAddress, *previousLastPage, perPage);
    if (from && *from != lastPageAddress) {
      // Counted up to the last page to read, never past it: the numbers may reach the top of
      // their range.
      const long long last =
          *previousLastPage + std::min<long long>(*lastPage - *previousLastPage, std::max(maxPages, 2) - 1);
      for (long long number = *previousLastPage;; ++number) {
        addresses.emplace_back(number == *lastPage
                                   ? lastPageAddress
                                   : posts::PageAddress(layout, firstAddress, number, perPage).value_or(lastPageAddress),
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
                        const RequestDeadline& deadline, const HttpGetLimits& firstPageLimits,
                        const std::string& recordedLayout) {
  ThreadFetch fetch;
  fetch.Number = thread.Number;
  fetch.Address = ShownAddressOf(thread.Address);
  fetch.Key = KeptAddressOf(thread.Address);
  if (!thread.Problem.empty()) {
    fetch.Error = thread.Problem;
    return fetch;
  }
  // The layout named, else the one an earlier round took from the page, else the page's own.
  const posts::Layout* named = thread.PageLayout.get();
  if (named == nullptr && thread.PageChoosesLayout) named = posts::BuiltInLayout(recordedLayout);
  WatchCookies* cookies = thread.Cookies.get();
  // The window's way, unless a layout says otherwise: the first page by the plain GET of the
  // start-up; other layouts read it through WebRequest as every other page, charset and all.
  // The start-up download takes no cookies: with them the first page comes through WebRequest.
  bool windowsWay = (named == nullptr || named->Name == posts::kDefaultLayoutName) && cookies == nullptr;

  Text firstPage;
  ByteBuffer firstBytes;
  if (const std::string problem =
          ReadFirstPage(thread.Address, windowsWay, cookies, deadline, firstPageLimits, firstPage, firstBytes);
      !problem.empty()) {
    fetch.Error = "first page " + fetch.Address + ": " + problem;
    return fetch;
  }
  // The page as served: the window's way's text is its very bytes.
  const auto servedFirstPage = [&] { return firstBytes.empty() ? std::string_view(firstPage) : std::string_view(firstBytes); };
  bool placed = true;
  const posts::Layout& layout = named != nullptr ? *named
                                : thread.PageChoosesLayout
                                    ? LayoutOfFirstPage(firstPage, servedFirstPage(), placed)
                                    : *posts::BuiltInLayout(posts::kDefaultLayoutName);
  if (thread.PageChoosesLayout) fetch.Layout = layout.Name;
  if (layout.Name != posts::kDefaultLayoutName) windowsWay = false;
  // The pages are counted from the first page's address, in the thread's own order.
  Text firstAddress = thread.Address;
  std::optional<long long> perPage;
  posts::LastPageFound last;
  if (layout.ReadsEnginePages()) {
    if (const Text ordered = InThreadOrder(layout, firstAddress, servedFirstPage()); ordered != firstAddress) {
      firstAddress = ordered;
      if (const std::string problem =
              ReadFirstPage(firstAddress, false, cookies, deadline, firstPageLimits, firstPage, firstBytes);
          !problem.empty()) {
        fetch.Error = "first page " + ShownAddressOf(firstAddress) + ": " + problem;
        return fetch;
      }
    }
    last = EngineLastPage(layout, firstAddress, firstPage, servedFirstPage(), perPage);
  } else {
    last = posts::FindLastPage(layout, firstAddress, firstPage);
  }
  std::string markerHint;
  if (!TakeLastPage(layout, thread, firstPage, last, fetch, markerHint)) return fetch;
  // Its text is not needed again: a large page is not held while the next ones are read.
  Text().swap(firstPage);

  for (const auto& [address, number] :
       PagesToRead(layout, firstAddress, last.Address, fetch.LastPage, previousLastPage, maxPages, perPage)) {
    PageRead read;
    read.Number = number;
    const std::string problem = ReadPage(layout, windowsWay, cookies, deadline, address, read, fetch.Title);
    if (!problem.empty()) {
      fetch.Error = PageFailure(layout, last, markerHint, address == last.Address, ShownAddressOf(address), problem);
      if (!placed && problem.starts_with("no posts")) {
        fetch.Error += "; no built-in layout reads the thread: its first page holds no post of the window's shape, "
                       "nor the markers of a forum engine (velthorn-cli posts on the saved page names them)";
      }
      if (fetch.Pages.empty()) fetch.Warnings.clear();
      return fetch;  // with the pages read before
    }
    fetch.Pages.push_back(std::move(read));
  }
  return fetch;
}

}  // namespace velthorn::watch
