// Code page numbers of the stand-ins.
#include "winapi/codepage/code_page_selection.h"

#include "winapi/codepage/code_page_functions.h"

namespace standin {

std::optional<CodePageCharset> CharsetOfCodePage(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case 936:
      return CodePageCharset::kGbk936;
    case CP_UTF8:
      return CodePageCharset::kUtf8;
    // Any other number, 1252 for example, gives an empty optional rather than falling back to 936,
    // so a caller must test the result before using it.
    default:
      return std::nullopt;
  }
}

}  // namespace standin
