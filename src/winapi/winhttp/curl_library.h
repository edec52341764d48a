// libcurl, opened on its first use rather than at program start: a run that makes no request
// (posts, match) never loads it nor the score of libraries it brings, as the system's WinHTTP
// is only bound when the first request needs it. Shared by every libcurl user of the
// program: the WinHTTP stand-in and the start-up download.
#pragma once

#ifndef _WIN32
#include <curl/curl.h>

#include <memory>
#include <string>

namespace standin {
class DynamicLibrary;
}  // namespace standin

namespace standin::winhttp {

// The library's file name, as the dynamic loader finds it.
inline constexpr const char* kCurlLibraryFile = "libcurl.so.4";

// The functions of libcurl the program calls, under their names without "curl_", each bound
// through its own declaration so that a mismatch fails to compile.
struct CurlFunctions {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_global_cleanup) global_cleanup;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_duphandle) easy_duphandle;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_pause) easy_pause;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_setopt) multi_setopt;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_share_init) share_init;
  decltype(&::curl_share_setopt) share_setopt;
  decltype(&::curl_share_cleanup) share_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_free) free;
  decltype(&::curl_strnequal) strnequal;
};

// libcurl opened from `file`, its functions bound and the library set up (curl_global_init) by
// this object, cleaned up (curl_global_cleanup) when it goes; the library itself stays loaded
// for the program's life. The program's own is that of LoadCurl and Curl, of kCurlLibraryFile.
class CurlLibrary {
 public:
  explicit CurlLibrary(const char* file);
  ~CurlLibrary();
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;

  bool Opened() const;
  // False when the library or one of its functions cannot be had, Problem() saying which and why.
  bool Ready() const { return ready_; }
  const std::string& Problem() const;
  // The functions. A library that cannot be had is fatal: the program says which and why,
  // and ends, as it does for a system function that cannot be bound.
  const CurlFunctions& Functions() const;

 private:
  std::unique_ptr<DynamicLibrary> library_;
  CurlFunctions functions_{};
  bool ready_ = false;
};

// Opens the program's libcurl, once per process, on the first call from any thread; cleaned
// up at exit. False when the library or one of its functions cannot be had, `problem` saying
// which and why (asked again, it stays false).
bool LoadCurl(std::string& problem);

// The functions of the program's libcurl, loading it first where that has not happened;
// fatal when it cannot be had (CurlLibrary::Functions).
const CurlFunctions& Curl();

// Whether this process has opened its libcurl (for tests: which runs need the network stack).
bool CurlLoaded();

}  // namespace standin::winhttp
#endif
