// The page marker and the last page's address, over the text operations.
#include "posts/last_page.h"

#include "text/extract_between.h"
#include "text/text_operations.h"

namespace velthorn::posts {

namespace {

const Text kNoPageNumber = "-";
const Text kPageField = "-1";

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

Text PageMarker(const Text& firstPage) { return TextConcat(kNoPageNumber, ExtractBetween(firstPage, "< ", "){")); }

Text LastPageAddress(const Text& threadAddress, const Text& marker) {
  if (marker == kNoPageNumber) return threadAddress;
  // "thread-1202-1.html": the "-1" that begins the thread number is followed by a digit.
  for (int position = TextFind(threadAddress, kPageField); position != -1;
       position = TextFind(threadAddress, kPageField, position + 1)) {
    const int after = position + TextLength(kPageField);  // 1-based position of the next byte
    if (after > TextLength(threadAddress) || !IsDigit(threadAddress[after - 1])) {
      return TextReplace(threadAddress, kPageField, marker, position, 1, true);
    }
  }
  return threadAddress;
}

}  // namespace velthorn::posts
