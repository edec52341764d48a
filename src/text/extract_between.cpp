// ExtractBetween over TextFind and TextMid.
#include "text/extract_between.h"

#include "text/text_operations.h"

namespace velthorn {

// Cuts out the text between two markers, resolving quote markers in both before searching, so that
// lengths and positions refer to the resolved markers.
Text ResolveQuoteMarkers(const Text& text) { return TextReplace(text, kQuoteMarker, "\""); }

Text ExtractBetween(const Text& SourceText, const Text& LeftMarker, const Text& RightMarker, int StartPosition,
                    bool CaseInsensitive) {
  const Text left = ResolveQuoteMarkers(LeftMarker);
  const Text right = ResolveQuoteMarkers(RightMarker);
  const int leftAt = TextFind(SourceText, left, StartPosition, CaseInsensitive);
  if (leftAt == -1) return Text();
  // Positions count from 1: for "a[b]c" with "[" and "]", leftAt is 2, afterLeft 3 and rightAt 4,
  // leaving one byte, "b".
  const int afterLeft = leftAt + TextLength(left);
  const int rightAt = TextFind(SourceText, right, afterLeft, CaseInsensitive);
  if (rightAt == -1) return Text();
  return TextMid(SourceText, afterLeft, rightAt - afterLeft);
}

}  // namespace velthorn
