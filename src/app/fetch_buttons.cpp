// The two fetch buttons. WebRequest lets waiting messages run, so a second click can start
// a fetch inside a running one; the fetches are numbered so that only the latest fills the
// list.
#include "app/main_window.h"
#include "seams/window_operations.h"
#include "http/web_request.h"
#include "regex/show_posts.h"

namespace velthorn {

namespace {

unsigned latestFetch = 0;

void FetchLastPage(ControlId addressBox) {
  const unsigned thisFetch = ++latestFetch;
  Window().ListDeleteAllRows(ControlId::超级列表框1);
  const Text address = Window().ReadControlText(addressBox);
  const Text page = WebRequest(address);
  // Overtaken by a fetch started while this one waited: that one owns the list now.
  if (thisFetch != latestFetch) return;
  ShowPosts(page);
}

}  // namespace

void OnFetchButton1Click() { FetchLastPage(ControlId::编辑框4); }
void OnFetchButton2Click() { FetchLastPage(ControlId::编辑框6); }

}  // namespace velthorn
