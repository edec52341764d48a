// libcurl opened with dlopen and its functions bound with dlsym; the program's once for the
// process (a function-local static, so threads that start transfers at once wait for the one
// load), with one curl_global_init, undone at exit. The library stays loaded for the
// program's life.
#include "winapi/winhttp/curl_library.h"

#include <atomic>

#include "winapi/dynamic_library/dynamic_library.h"

namespace standin::winhttp {

namespace {

// Set once the program's own libcurl is opened.
std::atomic<bool> programsLoaded{false};

}  // namespace

CurlLibrary::CurlLibrary(const char* file) : library_(std::make_unique<DynamicLibrary>(file)) {
  DynamicLibrary& library = *library_;
  if (!library.Opened()) return;
  const auto bind = [&library](auto& slot, const char* name) { return library.Bind(slot, name); };
  if (!(bind(functions_.global_init, "curl_global_init") && bind(functions_.global_cleanup, "curl_global_cleanup") &&
        bind(functions_.easy_init, "curl_easy_init") && bind(functions_.easy_duphandle, "curl_easy_duphandle") &&
        bind(functions_.easy_cleanup, "curl_easy_cleanup") && bind(functions_.easy_setopt, "curl_easy_setopt") &&
        bind(functions_.easy_getinfo, "curl_easy_getinfo") && bind(functions_.easy_perform, "curl_easy_perform") &&
        bind(functions_.easy_pause, "curl_easy_pause") && bind(functions_.easy_strerror, "curl_easy_strerror") &&
        bind(functions_.multi_init, "curl_multi_init") && bind(functions_.multi_cleanup, "curl_multi_cleanup") &&
        bind(functions_.multi_setopt, "curl_multi_setopt") &&
        bind(functions_.multi_add_handle, "curl_multi_add_handle") &&
        bind(functions_.multi_remove_handle, "curl_multi_remove_handle") &&
        bind(functions_.multi_perform, "curl_multi_perform") && bind(functions_.multi_poll, "curl_multi_poll") &&
        bind(functions_.multi_info_read, "curl_multi_info_read") && bind(functions_.share_init, "curl_share_init") &&
        bind(functions_.share_setopt, "curl_share_setopt") && bind(functions_.share_cleanup, "curl_share_cleanup") &&
        bind(functions_.slist_append, "curl_slist_append") && bind(functions_.slist_free_all, "curl_slist_free_all") &&
        bind(functions_.url, "curl_url") && bind(functions_.url_cleanup, "curl_url_cleanup") &&
        bind(functions_.url_get, "curl_url_get") && bind(functions_.url_set, "curl_url_set") &&
        bind(functions_.free, "curl_free") && bind(functions_.strnequal, "curl_strnequal"))) {
    return;
  }
  if (functions_.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    library.SetProblem(library.File() + ": curl_global_init failed");
    return;
  }
  ready_ = true;
}

CurlLibrary::~CurlLibrary() {
  if (ready_) functions_.global_cleanup();
}

bool CurlLibrary::Opened() const { return library_->Opened(); }

const std::string& CurlLibrary::Problem() const { return library_->Problem(); }

const CurlFunctions& CurlLibrary::Functions() const {
  if (!ready_) library_->EndProgram();
  return functions_;
}

namespace {

CurlLibrary& ProgramCurl() {
  static CurlLibrary library(kCurlLibraryFile);
  static const bool noted = (programsLoaded.store(library.Opened()), true);
  static_cast<void>(noted);
  return library;
}

}  // namespace

bool LoadCurl(std::string& problem) {
  const CurlLibrary& library = ProgramCurl();
  if (!library.Ready()) problem = library.Problem();
  return library.Ready();
}

const CurlFunctions& Curl() { return ProgramCurl().Functions(); }

bool CurlLoaded() { return programsLoaded.load(); }

}  // namespace standin::winhttp
