// The cells go in exactly as the engine returns the groups: nothing trimmed or decoded.
#include "regex/show_posts.h"

#include "seams/window_operations.h"
#include "regex/regex_object.h"

namespace velthorn {

namespace {

// "获取失败，请检查网址是否有误！"
const Text kFetchFailedMessage =
    "\xBB\xF1\xC8\xA1\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xBC\xEC\xB2\xE9\xCD\xF8\xD6\xB7\xCA\xC7\xB7\xF1\xD3\xD0\xCE\xF3"
    "\xA3\xA1";
// "数量：0"
const Text kNoPostsSuffix = "\xCA\xFD\xC1\xBF\xA3\xBA" "0";

constexpr std::int32_t kPostFields = 4;

}  // namespace

const Text& FetchFailedMessage() { return kFetchFailedMessage; }

const Text& NoPostsMessage() {
  static const Text message = kFetchFailedMessage + kNoPostsSuffix;
  return message;
}

const Text& PostPattern() {
  // <div id=#引号.*?#引号 class=#引号.*?#引号>(.*?)&nbsp;&nbsp;(.*?) - (.*?)&nbsp; &nbsp;&nbsp;
  // &nbsp;&nbsp; &nbsp; 自动取数时间:(.*?)</div>
  static const Text pattern =
      "<div id=#\xD2\xFD\xBA\xC5.*?#\xD2\xFD\xBA\xC5 class=#\xD2\xFD\xBA\xC5.*?#\xD2\xFD\xBA\xC5>"
      "(.*?)&nbsp;&nbsp;(.*?) - (.*?)&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; "
      "\xD7\xD4\xB6\xAF\xC8\xA1\xCA\xFD\xCA\xB1\xBC\xE4:(.*?)</div>";
  return pattern;
}

std::int32_t ShowPosts(std::string_view PageText) {
  RegexObject posts;
  if (!posts.Create(PostPattern(), PageText, /*CaseSensitive=*/false, /*MultilineMode=*/false, /*FindAll=*/true,
                    /*ReplaceQuoteMarker=*/true)) {
    Window().ShowMessageBox(kFetchFailedMessage, kMessageBoxErrorStyle);
    return 0;
  }
  const std::int32_t count = posts.MatchCount();
  if (count == 0) {
    Window().ShowMessageBox(kFetchFailedMessage + kNoPostsSuffix, kMessageBoxErrorStyle);
    return 0;
  }
  for (std::int32_t match = 1; match <= count; ++match) {
    const int row = Window().ListInsertRow(ControlId::超级列表框1);
    if (row < 0) return match - 1;  // the list is full: the rows it took stay
    for (std::int32_t group = 1; group <= kPostFields; ++group) {
      // Each cell is taken once, as the engine has it: the list makes of the units what it
      // keeps (see WindowOperations::ListSetCellUnits).
      const com::Variant cell = posts.SubMatchString(match, group);
      Window().ListSetCellUnits(ControlId::超级列表框1, row, group - 1, cell.AsStringView());
    }
  }
  return count;
}

}  // namespace velthorn
