// The two fetch buttons: the request through the window's wait, then the rows, unless a later
// click has taken the list over meanwhile.
#include "app/main_window.h"

#include "http/web_request.h"
#include "regex/show_posts.h"

namespace velthorn {

void FetchButtons::OnFetchButton1Click() { FetchLastPage(ControlId::编辑框4); }
void FetchButtons::OnFetchButton2Click() { FetchLastPage(ControlId::编辑框6); }

void FetchButtons::FetchLastPage(ControlId addressBox) {
  const unsigned thisFetch = ++latestFetch_;
  const auto overtaken = [this, thisFetch] { return thisFetch != latestFetch_; };
  Window().ListDeleteAllRows(ControlId::超级列表框1);
  const Text address = Window().ReadControlText(addressBox);
  // The request keeps its own copy of the address: it may end after this fetch has returned.
  const Text page = Window().RunPageRequest([address] { return WebRequest(address); }, overtaken);
  // Overtaken by a fetch started while this one waited: that one owns the list now.
  if (overtaken()) return;
  ShowPosts(page);
}

}  // namespace velthorn
