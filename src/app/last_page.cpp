// The page marker and the last page's address, over the text operations.
#include "app/last_page.h"

#include "text/extract_between.h"
#include "text/text_operations.h"

namespace velthorn {

Text PageMarker(const Text& firstPage) { return TextConcat("-", ExtractBetween(firstPage, "< ", "){")); }

Text LastPageAddress(const Text& threadAddress, const Text& marker) {
  return TextReplace(threadAddress, "-1", marker, 1, 1, true);
}

}  // namespace velthorn
