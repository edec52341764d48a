// A thread's fetch over a window of its own: the start-up discovery (the first page by the
// plain GET, its page marker, the last page's address), then WebRequest and ShowPosts for
// each page to read, as the fetch buttons run them. Every failure names what failed and why.
#include "watch/thread_fetch.h"

#include <charconv>
#include <utility>

#include "app/last_page.h"
#include "http/request_limits.h"
#include "http/web_request.h"
#include "text/utf8.h"
#include "watch/fetch_window.h"
#include "watch/page_posts.h"
#include "watch/shown_address.h"

namespace velthorn::watch {

namespace {

// The number a page marker ("-23") holds; none when it holds anything else.
std::optional<long long> PageNumberOf(const Text& marker) {
  if (marker.size() < 2 || marker.front() != '-') return std::nullopt;
  long long number = 0;
  const char* end = marker.data() + marker.size();
  const auto [stop, error] = std::from_chars(marker.data() + 1, end, number);
  if (error != std::errc() || stop != end || number < 1) return std::nullopt;
  return number;
}

// The status WebRequest reports: "200 OK" from the status line, or one of its own failures
// ("711 ...", codes from 700 on).
bool RequestFailed(const Text& status) {
  int code = 0;
  const auto [stop, error] = std::from_chars(status.data(), status.data() + status.size(), code);
  return error != std::errc() || code >= 700;
}

bool IsSuccessStatus(const Text& status) { return status.size() >= 3 && status[0] == '2'; }

// Reads one page into `read`; on failure gives what went wrong.
std::string ReadPage(const Text& address, PageRead& read) {
  read.Address = ShownAddressOf(address);
  Text status;
  const Text page = WebRequest(address, 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, {}, {}, {}, 0,
                               nullptr, &status);
  if (RequestFailed(status)) {
    const std::string cause = LastRequestErrorCause();
    const std::string said = status.empty() ? std::string("no response") : TextToUtf8(status);
    return cause.empty() ? said : said + " (" + cause + ")";
  }
  Text message;
  read.Posts = PagePosts(page, message);
  if (read.Posts.empty()) {
    std::string problem = "no posts";
    if (!IsSuccessStatus(status)) problem += " (HTTP " + TextToUtf8(status) + ")";
    if (!message.empty()) problem += ": " + TextToUtf8(message);
    return problem;
  }
  return {};
}

}  // namespace

ThreadFetch FetchThread(const WatchedThread& thread, std::optional<long long> previousLastPage) {
  ThreadFetch fetch;
  fetch.Number = thread.Number;
  fetch.Address = ShownAddressOf(thread.Address);
  if (!thread.Problem.empty()) {
    fetch.Error = thread.Problem;
    return fetch;
  }

  FetchWindow window;
  ScopedWindowOperations installed(window);
  const Text firstPage = BytesToText(Window().HttpGet(thread.Address));
  if (firstPage.empty()) {
    const std::string cause = LastRequestErrorCause();
    fetch.Error = "first page " + fetch.Address + ": " + (cause.empty() ? std::string("nothing arrived") : cause);
    return fetch;
  }
  const Text marker = PageMarker(firstPage);
  const Text lastPageAddress = LastPageAddress(thread.Address, marker);
  fetch.LastPageAddress = ShownAddressOf(lastPageAddress);
  fetch.LastPage = PageNumberOf(marker);
  if (!fetch.LastPage && lastPageAddress == thread.Address) fetch.LastPage = 1;  // the first page is the last

  // From the page seen last time up to the newest: each by its number, the newest as found.
  std::vector<std::pair<Text, std::optional<long long>>> addresses;
  if (previousLastPage && fetch.LastPage && *previousLastPage < *fetch.LastPage) {
    const auto pageAddress = [&](long long number) {
      Text pageMarker = "-";
      pageMarker += std::to_string(number);
      return LastPageAddress(thread.Address, pageMarker);
    };
    // An address without a page number in it names the same page whatever the number.
    if (pageAddress(*previousLastPage) != lastPageAddress) {
      for (long long number = *previousLastPage; number < *fetch.LastPage; ++number) {
        addresses.emplace_back(pageAddress(number), number);
      }
    }
  }
  addresses.emplace_back(lastPageAddress, fetch.LastPage);

  for (const auto& [address, number] : addresses) {
    PageRead read;
    read.Number = number;
    const std::string problem = ReadPage(address, read);
    if (!problem.empty()) {
      const bool last = &address == &addresses.back().first;
      fetch.Error = (last ? "last page " : "page ") + read.Address + ": " + problem;
      // A first page without a page marker points at no real last page: say so as well.
      if (marker == PageMarker(Text())) fetch.Error += "; the first page has no page marker";
      fetch.Pages.clear();
      return fetch;
    }
    fetch.Pages.push_back(std::move(read));
  }
  return fetch;
}

}  // namespace velthorn::watch
