// One curl_global_init for the process, undone at exit.
#include "winapi/winhttp/curl_library.h"

#include <curl/curl.h>

namespace standin::winhttp {

namespace {

struct CurlLibrary {
  CurlLibrary() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlLibrary() { curl_global_cleanup(); }
};

}  // namespace

void StartCurl() { static CurlLibrary library; }

}  // namespace standin::winhttp
