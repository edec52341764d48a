// How a thread's last page is found from its first: the page marker that the first page
// carries, and the address that the marker gives the last page. The window's start-up step
// and velthorn-cli watch share these, so both always fetch the same page.
#pragma once

#include "seams/text_types.h"

namespace velthorn::posts {

// "-" followed by the page number that stands between the first "< " and the next "){" of a
// thread's first page; "-" alone when the page carries no number.
Text PageMarker(const Text& firstPage);

// The last page's address: the thread address with its page field, the first "-1" that no
// digit follows, replaced by the marker. Without a page number (the marker "-") the first
// page is the last one and the address stays as it is; so does an address without a page
// field.
Text LastPageAddress(const Text& threadAddress, const Text& marker);

}  // namespace velthorn::posts
