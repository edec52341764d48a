// The two fetch buttons. The window goes on while a request waits (WebRequest lets waiting
// messages run; a window may run the request on a thread of its own), so a second click can
// start a fetch inside a running one; the fetches are numbered so that only the latest fills
// the list. Each thread keeps its own count: fetches of different threads never overtake
// each other.
#include "app/main_window.h"

#include <vector>

#include "seams/page_request.h"
#include "seams/window_operations.h"
#include "http/web_request.h"
#include "regex/show_posts.h"

namespace velthorn {

namespace {

thread_local unsigned latestFetch = 0;
// The fetches running on this thread, nested ones last.
thread_local std::vector<unsigned> runningFetches;

class RunningFetch {
 public:
  RunningFetch() : number_(++latestFetch) { runningFetches.push_back(number_); }
  ~RunningFetch() { runningFetches.pop_back(); }
  RunningFetch(const RunningFetch&) = delete;
  RunningFetch& operator=(const RunningFetch&) = delete;
  bool Overtaken() const { return number_ != latestFetch; }

 private:
  unsigned number_;
};

void FetchLastPage(ControlId addressBox) {
  const RunningFetch thisFetch;
  Window().ListDeleteAllRows(ControlId::超级列表框1);
  const Text address = Window().ReadControlText(addressBox);
  // The request keeps its own copy of the address: it may end after this fetch has returned.
  const Text page = RunPageRequest([address] { return WebRequest(address); });
  // Overtaken by a fetch started while this one waited: that one owns the list now.
  if (thisFetch.Overtaken()) return;
  ShowPosts(page);
}

}  // namespace

void OnFetchButton1Click() { FetchLastPage(ControlId::编辑框4); }
void OnFetchButton2Click() { FetchLastPage(ControlId::编辑框6); }

bool RunningFetchOvertaken() { return !runningFetches.empty() && runningFetches.back() != latestFetch; }

}  // namespace velthorn
