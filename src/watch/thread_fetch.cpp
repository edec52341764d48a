// A thread's fetch as the window makes it: the start-up discovery (the first page by the
// runtime's plain GET, its page marker, the last page's address), then WebRequest and the
// posts of each page to read, as the fetch buttons read them. A forum engine's layout reads
// each page as it was served, every character of it, and its pager gives the last page.
// Every failure names what failed and why.
#include "watch/thread_fetch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "http/body_buffer.h"
#include "http/redirect_follower.h"
#include "http/response_header_lines.h"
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
#include "watch/host_turns.h"
#include "watch/retry_after.h"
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
  ByteBuffer TakeBytes() { return std::move(bytes_); }

 private:
  ByteBuffer bytes_;
};

// How the pages of one fetch are asked for: watch's route (null: the window's way), the
// cookies, the thread's deadline.
struct Asking {
  const FetchRoute* Route = nullptr;
  WatchCookies* Cookies = nullptr;
  RequestDeadline Deadline{};
  int TimeoutSeconds = 0;  // each phase's (0: WebRequest's own)
};

// What a request's answer held beside its text.
struct Answer {
  Text Status;
  Text Location;
  Text Headers;  // the last response's
};

bool StatusIs(const Text& status, std::string_view code) { return status.starts_with(code) && status.size() >= 3; }

// A page's text through WebRequest as the fetch buttons ask for it, within the thread's
// deadline, its bytes read by the posts layer. With `watchForLogin` the follower shows each
// redirect here, one hop at a time: a hop to a login form is a failure of its own (`location`
// receives where it went), and the cookies each answer sets are its own host's. With
// cookies, each request carries those that match its address and the cookies its response
// sets are kept. With `bytes`, the body as it was served too. With watch's route, every
// request waits for the forum's turn and asks as the route says; `validators` go with the
// page's own address alone. `asServed`: the page's text is its bytes as they came, as the
// start-up download gives them (and `bytes` receives nothing).
std::string RequestPage(const Text& address, bool watchForLogin, const Asking& asking,
                        const PageValidators* validators, Text& page, Answer& answer, ByteBuffer* bytes = nullptr,
                        bool asServed = false) {
  WatchCookies* cookies = asking.Cookies;
  const FetchRoute* route = asking.Route;
  Text& status = answer.Status;
  Text& location = answer.Location;
  Text& headers = answer.Headers;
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
    if (route != nullptr && route->Turns != nullptr) route->Turns->WaitForTurn(route->Delay);
    WebRequest({.Url = url,
                .RequestCookies = cookies != nullptr ? &cookieLine : nullptr,
                .ExtraHeaders = route != nullptr ? HeaderBlockOf(*route, url == address ? validators : nullptr) : Text(),
                .ResponseHeaders = &headers,
                .NoRedirect = noRedirect,
                .SiteUser = credentials ? TextFromUtf8(user->Name) : Text(),
                .SitePassword = credentials ? TextFromUtf8(*user->Password) : Text(),
                .ProxyAddress = route != nullptr ? TextFromUtf8(route->Proxy.Address) : Text(),
                .ProxyUser = route != nullptr ? TextFromUtf8(route->Proxy.User) : Text(),
                .ProxyPassword = route != nullptr ? TextFromUtf8(route->Proxy.Password) : Text(),
                .TimeoutSeconds = asking.TimeoutSeconds,
                .RedirectLocation = noRedirect ? &location : nullptr,
                .StatusText = &status,
                .BodySink = &body,
                .Deadline = asking.Deadline,
                .FailureCause = &cause,
                .HeadersAsGiven = route != nullptr,
                .Decompress = route != nullptr,
                // The stack keeps cookies per session: a session kept across calls would send
                // those of earlier answers beside the jar's line.
                .Session = route != nullptr && cookies == nullptr ? route->Session : nullptr});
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
  if (asServed) {
    page = body.TakeBytes();
  } else {
    if (bytes != nullptr) *bytes = body.Bytes();
    page = body.TakeText();
  }
  if (RequestFailed(status)) {
    const std::string said = status.empty() ? std::string("no response") : TextToUtf8(status);
    return cause.empty() ? said : said + " (" + cause + ")";
  }
  return {};
}

// The validators a page was served with, each kept only while it is short.
PageValidators ValidatorsOf(const Text& headers) {
  PageValidators validators;
  const std::pair<const char*, std::string*> names[] = {{"ETag", &validators.ETag},
                                                        {"Last-Modified", &validators.LastModified}};
  for (const auto& [name, value] : names) {
    const std::optional<Text> given = HeaderValueOf(headers, name);
    if (given && !given->empty() && given->size() <= kMaxValidatorBytes) *value = TextToUtf8(*given);
  }
  return validators;
}

// A 429 or 503 answer: the thread waits, as long as its Retry-After says.
bool TakeLimited(const Answer& answer, ThreadFetch& fetch) {
  if (!StatusIs(answer.Status, "429") && !StatusIs(answer.Status, "503")) return false;
  fetch.Limited = true;
  fetch.LimitedStatus = StatusIs(answer.Status, "429") ? "HTTP 429" : "HTTP 503";
  if (const std::optional<Text> retry = HeaderValueOf(answer.Headers, "Retry-After")) {
    fetch.WaitSeconds = RetryAfterSeconds(TextToUtf8(*retry), std::chrono::system_clock::now());
  }
  return true;
}

// The posts of a page by the layout: by one pattern over its text, or by the engine's reader
// over its bytes as served (`numbers` then receives what its pager says).
std::vector<posts::Post> PostsOf(const posts::Layout& layout, const Text& page, const ByteBuffer& bytes, Text& message,
                                 std::string& failure, posts::PageNumbers* numbers = nullptr) {
  if (!layout.ReadsEnginePages()) return posts::PagePosts(layout, page, message, &failure);
  posts::LayoutPage read = posts::ReadFetchedPage(layout, page, bytes);
  failure = std::move(read.Failure);
  if (read.Posts.empty()) message = read.Ran ? NoPostsMessage() : FetchFailedMessage();
  if (numbers != nullptr) *numbers = read.Numbers;
  return std::move(read.Posts);
}

// What asking for a page came to besides its posts.
enum class PageOutcome { Read, NotModified, Limited };

// The pager a page shows: the last page it names, counted from `firstAddress`; none when it
// names none (the window's marker missing, an engine's pager naming fewer pages than
// `atLeast`).
std::optional<posts::LastPageFound> PagerOf(const posts::Layout& layout, const Text& firstAddress, const Text& page,
                                            const posts::PageNumbers& numbers, long long atLeast,
                                            std::optional<long long>& perPage) {
  posts::LastPageFound found;
  if (layout.ReadsEnginePages()) {
    if (!numbers.Last || *numbers.Last < atLeast) return std::nullopt;
    perPage = numbers.PerPage;
    found = posts::FindLastPage(layout, firstAddress, numbers);
  } else {
    found = posts::FindLastPage(layout, firstAddress, page);
  }
  if (!found.Number || *found.Number < atLeast || found.OverlongMarker > 0 || found.Address.empty()) return std::nullopt;
  return found;
}

// Reads one page into `read`; on failure gives what went wrong. Through watch's route, a 304
// to `validators` and a 429 or 503 end the reading without a problem (`outcome` says which, and
// the latter goes into `fetch`). With `pager`, the pager the page shows, counted from
// `firstAddress`.
std::string ReadPage(const posts::Layout& layout, bool windowsWay, const Asking& asking, const Text& address,
                     const PageValidators* validators, PageRead& read, ThreadFetch& fetch, PageOutcome& outcome,
                     const Text* firstAddress = nullptr, std::optional<posts::LastPageFound>* pager = nullptr,
                     std::optional<long long>* perPage = nullptr, Text* keptPage = nullptr,
                     ByteBuffer* keptBytes = nullptr) {
  read.Address = KeptAddressOf(address);
  outcome = PageOutcome::Read;
  Answer answer;
  Text page;
  ByteBuffer bytes;
  if (std::string problem = RequestPage(address, !windowsWay, asking, validators, page, answer,
                                        layout.ReadsEnginePages() || keptBytes != nullptr ? &bytes : nullptr);
      !problem.empty()) {
    return problem;
  }
  // Whatever comes of it, the page stays for the caller's own reading.
  struct KeepPage {
    Text& Page;
    ByteBuffer& Bytes;
    Text* KeptPage;
    ByteBuffer* KeptBytes;
    ~KeepPage() {
      if (KeptPage != nullptr) *KeptPage = std::move(Page);
      if (KeptBytes != nullptr) *KeptBytes = std::move(Bytes);
    }
  } keep{page, bytes, keptPage, keptBytes};
  if (asking.Route != nullptr) {
    if (validators != nullptr && validators->Any() && StatusIs(answer.Status, "304")) {
      outcome = PageOutcome::NotModified;
      return {};
    }
    if (TakeLimited(answer, fetch)) {
      outcome = PageOutcome::Limited;
      return {};
    }
    read.Validators = ValidatorsOf(answer.Headers);
  }
  const Text& status = answer.Status;
  Text message;
  std::string failure;
  posts::PageNumbers numbers;
  read.Posts = PostsOf(layout, page, bytes, message, failure, &numbers);
  fetch.Title = posts::PageTitle(page);
  if (pager != nullptr && IsSuccessStatus(status)) {
    std::optional<long long> counted;
    *pager = PagerOf(layout, *firstAddress, page, numbers, read.Number.value_or(1), counted);
    if (perPage != nullptr && counted) *perPage = counted;
  }
  if (read.Posts.empty()) {
    // A page of a forum that another layout reads is no login page; it is the layout's to tell.
    const std::string hint = posts::NoPostsHint(layout, page);
    if (const std::string login = posts::LoginRequiredReason(answer.Location, page); hint.empty() && !login.empty()) {
      return login;
    }
    std::string problem = "no posts";
    if (!IsSuccessStatus(status)) problem += " (HTTP " + TextToUtf8(status) + ")";
    if (!message.empty()) problem += ": " + TextToUtf8(message);
    if (!failure.empty()) problem += " (" + failure + ")";
    if (!hint.empty()) problem += "; " + hint;
    return problem;
  }
  return {};
}

// The first page: by the plain GET of the start-up, the window's way, unless watch's route
// says how; otherwise through WebRequest as every other page. Gives what went wrong, or
// nothing; a 429 or 503 through watch's route goes into `fetch` instead.
std::string ReadFirstPage(const Text& address, bool windowsWay, const Asking& asking, const HttpGetLimits& limits,
                          Text& firstPage, ByteBuffer& bytes, ThreadFetch& fetch) {
  if (windowsWay && asking.Route == nullptr) {
    HttpGetResult download = PlatformHttpGet(address, limits, asking.Deadline);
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
  Answer answer;
  Asking first = asking;
  if (asking.Route != nullptr) {
    // The first page's own limits: each wait, and the whole download.
    first.TimeoutSeconds = static_cast<int>(std::max<long long>(1, (limits.Receive.count() + 999) / 1000));
    first.Deadline = DeadlineWithin(limits.Total, asking.Deadline);
  }
  // The window's way takes the first page as it came, as the start-up download does: its text
  // is its very bytes.
  bytes.clear();
  std::string problem = RequestPage(address, !windowsWay, first, nullptr, firstPage, answer, &bytes, windowsWay);
  if (problem.empty() && asking.Route != nullptr && TakeLimited(answer, fetch)) return {};
  // The window takes an error page as the page; watch names the error instead of what that
  // page lacks.
  if (problem.empty() && windowsWay && !IsSuccessStatus(answer.Status)) return "HTTP " + TextToUtf8(answer.Status);
  if (windowsWay && !problem.empty() && RequestFailed(answer.Status)) {
    // Told as the start-up download tells it: the cause alone.
    const std::size_t open = problem.find(" (");
    if (open != std::string::npos && problem.ends_with(")")) problem = problem.substr(open + 2, problem.size() - open - 3);
  }
  if (problem.empty() && windowsWay) {
    firstPage.resize(std::min(firstPage.size(), firstPage.find('\0')));
    if (firstPage.empty()) return "nothing arrived";
  }
  return problem;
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

// From the last page an earlier round read, when it shows the pager: nothing new costs that
// one request, and newer pages follow from its pager. False when the first page must be read
// after all (the page is gone or shows no pager); `fetch` is then as it was.
// When the page known is the first page itself, what came of it is in `firstPage` and
// `firstBytes` for the first page's reading.
bool FetchFromKnownPage(const posts::Layout& layout, const WatchedThread& thread, const KnownPage& known,
                        int maxPages, const Asking& asking, ThreadFetch& fetch, std::optional<Text>& firstPage,
                        ByteBuffer& firstBytes) {
  const bool windowsWay = layout.Name == posts::kDefaultLayoutName && asking.Cookies == nullptr;
  const Text address = TextFromUtf8(known.Address);
  PageRead read;
  read.Number = known.Number;
  PageOutcome outcome = PageOutcome::Read;
  std::optional<posts::LastPageFound> pager;
  std::optional<long long> perPage;
  ThreadFetch attempt = fetch;
  const bool isFirstPage = known.Address == KeptAddressOf(thread.Address);
  Text page;
  const std::string problem = ReadPage(layout, windowsWay, asking, address, &known.Validators, read, attempt, outcome,
                                       &thread.Address, &pager, &perPage, isFirstPage ? &page : nullptr,
                                       isFirstPage ? &firstBytes : nullptr);
  if (outcome == PageOutcome::Limited) {
    fetch = std::move(attempt);
    return true;
  }
  if (outcome == PageOutcome::NotModified) {
    fetch = std::move(attempt);
    fetch.NotModified = true;
    fetch.PagerOnLastPage = true;
    fetch.LastPageAddress = ShownAddressOf(address);
    fetch.LastPage = known.Number;
    return true;
  }
  // The pages to read go on from the page just read; where the newer ones have no address
  // of their own to count from it, the first page tells them.
  std::vector<PageToRead> newer;
  if (problem.empty() && pager) {
    newer = PagesToRead(layout, thread.Address, pager->Address, pager->Number, known.Number, maxPages, perPage);
  }
  if (!problem.empty() || !pager || newer.front().second != known.Number) {
    // A page that came (a request that failed leaves none) is the first page's, as the
    // first page's reading takes it.
    if (windowsWay) page.resize(std::min(page.size(), page.find('\0')));
    if (isFirstPage && !page.empty()) firstPage = std::move(page);
    return false;
  }
  fetch = std::move(attempt);
  fetch.LastPageAddress = ShownAddressOf(pager->Address);
  fetch.LastPage = pager->Number;
  fetch.PagerOnLastPage = true;
  fetch.Pages.push_back(std::move(read));
  // The first of them is the page just read.
  for (std::size_t index = 1; index < newer.size(); ++index) {
    const auto& [next, number] = newer[index];
    PageRead more;
    more.Number = number;
    std::optional<posts::LastPageFound> nextPager;
    const std::string failed = ReadPage(layout, windowsWay, asking, next, nullptr, more, fetch, outcome,
                                        &thread.Address, &nextPager);
    if (outcome == PageOutcome::Limited) return true;
    if (!failed.empty()) {
      fetch.Error = (next == pager->Address ? "last page " : "page ") + ShownAddressOf(next) + ": " + failed;
      return true;
    }
    fetch.PagerOnLastPage = nextPager && nextPager->Number == fetch.LastPage;
    fetch.Pages.push_back(std::move(more));
  }
  return true;
}

}  // namespace

ThreadFetch FetchThread(const WatchedThread& thread, std::optional<long long> previousLastPage, int maxPages,
                        const RequestDeadline& deadline, const HttpGetLimits& firstPageLimits,
                        const std::string& recordedLayout, const FetchWay& way) {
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
  const Asking asking{.Route = way.Route, .Cookies = cookies, .Deadline = deadline};
  std::optional<Text> readFirstPage;  // the first page, when it was the last page known
  ByteBuffer firstBytes;
  // A thread whose layout is known, asked in watch's way, starts from the last page known to
  // show the pager. Its address keeps no password: a thread that names one starts afresh.
  const posts::Layout* known = named != nullptr                 ? named
                               : !thread.PageChoosesLayout       ? posts::BuiltInLayout(posts::kDefaultLayoutName)
                                                                 : nullptr;
  if (way.Route != nullptr && way.Known != nullptr && way.Known->PagerThere && !way.Known->Address.empty() &&
      known != nullptr && !known->Order && !UserOf(TextToUtf8(thread.Address))) {
    if (thread.PageChoosesLayout) fetch.Layout = known->Name;
    if (FetchFromKnownPage(*known, thread, *way.Known, maxPages, asking, fetch, readFirstPage, firstBytes)) {
      return fetch;
    }
    fetch.Layout.clear();
  }
  // The window's way, unless a layout says otherwise: the first page by the plain GET of the
  // start-up; other layouts read it through WebRequest as every other page, charset and all.
  // The start-up download takes no cookies: with them the first page comes through WebRequest.
  bool windowsWay = (named == nullptr || named->Name == posts::kDefaultLayoutName) && cookies == nullptr;

  Text firstPage;
  if (readFirstPage) {
    firstPage = std::move(*readFirstPage);
  } else if (const std::string problem =
                 ReadFirstPage(thread.Address, windowsWay, asking, firstPageLimits, firstPage, firstBytes, fetch);
             !problem.empty()) {
    fetch.Error = "first page " + fetch.Address + ": " + problem;
    return fetch;
  }
  if (fetch.Limited) return fetch;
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
              ReadFirstPage(firstAddress, false, asking, firstPageLimits, firstPage, firstBytes, fetch);
          !problem.empty()) {
        fetch.Error = "first page " + ShownAddressOf(firstAddress) + ": " + problem;
        return fetch;
      }
      if (fetch.Limited) return fetch;
    }
    last = EngineLastPage(layout, firstAddress, firstPage, servedFirstPage(), perPage);
  } else {
    last = posts::FindLastPage(layout, firstAddress, firstPage);
  }
  std::string markerHint;
  if (!TakeLastPage(layout, thread, firstPage, last, fetch, markerHint)) return fetch;
  // Its text and bytes are not needed again: a large page is not held while the next ones are
  // read.
  Text().swap(firstPage);
  ByteBuffer().swap(firstBytes);

  // The last page known is asked for only if it changed.
  const PageValidators* knownValidators =
      way.Known != nullptr && way.Known->Validators.Any() ? &way.Known->Validators : nullptr;
  for (const auto& [address, number] :
       PagesToRead(layout, firstAddress, last.Address, fetch.LastPage, previousLastPage, maxPages, perPage)) {
    PageRead read;
    read.Number = number;
    const bool isLast = address == last.Address;
    const PageValidators* validators =
        knownValidators != nullptr && KeptAddressOf(address) == way.Known->Address ? knownValidators : nullptr;
    PageOutcome outcome = PageOutcome::Read;
    std::optional<posts::LastPageFound> pager;
    const std::string problem = ReadPage(layout, windowsWay, asking, address, validators, read, fetch, outcome,
                                         &firstAddress, isLast ? &pager : nullptr);
    if (outcome == PageOutcome::Limited) return fetch;
    if (outcome == PageOutcome::NotModified) {
      if (isLast) fetch.NotModified = fetch.Pages.empty();
      continue;
    }
    if (!problem.empty()) {
      fetch.Error = PageFailure(layout, last, markerHint, isLast, ShownAddressOf(address), problem);
      if (!placed && problem.starts_with("no posts")) {
        fetch.Error += "; no built-in layout reads the thread: its first page holds no post of the window's shape, "
                       "nor the markers of a forum engine (velthorn-cli posts on the saved page names them)";
      }
      if (fetch.Pages.empty()) fetch.Warnings.clear();
      return fetch;  // with the pages read before
    }
    // The pager there must name this very page as the last for a round to start from it.
    if (isLast) fetch.PagerOnLastPage = pager && pager->Number == fetch.LastPage;
    fetch.Pages.push_back(std::move(read));
  }
  return fetch;
}

}  // namespace velthorn::watch
