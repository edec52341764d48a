// libcurl opened with dlopen and its functions bound with dlsym, once for the process (a
// function-local static, so threads that start transfers at once wait for the one load); one
// curl_global_init, undone at exit. The library stays loaded for the program's life.
#include "winapi/winhttp/curl_library.h"

#include <atomic>

#include "winapi/dynamic_library/dynamic_library.h"

namespace standin::winhttp {

namespace {

std::atomic<const char*> fileForTesting{nullptr};
std::atomic<bool> loaded{false};

const char* LibraryFile() {
  const char* forTesting = fileForTesting.load();
  return forTesting != nullptr ? forTesting : kCurlLibraryFile;
}

class CurlLibrary {
 public:
  CurlLibrary() : library_(LibraryFile()) {
    if (!library_.Opened()) return;
    loaded.store(true);
    if (!(Bind(functions_.global_init, "curl_global_init") && Bind(functions_.global_cleanup, "curl_global_cleanup") &&
          Bind(functions_.easy_init, "curl_easy_init") && Bind(functions_.easy_duphandle, "curl_easy_duphandle") &&
          Bind(functions_.easy_cleanup, "curl_easy_cleanup") && Bind(functions_.easy_setopt, "curl_easy_setopt") &&
          Bind(functions_.easy_getinfo, "curl_easy_getinfo") && Bind(functions_.easy_perform, "curl_easy_perform") &&
          Bind(functions_.easy_pause, "curl_easy_pause") && Bind(functions_.easy_strerror, "curl_easy_strerror") &&
          Bind(functions_.multi_init, "curl_multi_init") && Bind(functions_.multi_cleanup, "curl_multi_cleanup") &&
          Bind(functions_.multi_add_handle, "curl_multi_add_handle") &&
          Bind(functions_.multi_remove_handle, "curl_multi_remove_handle") &&
          Bind(functions_.multi_perform, "curl_multi_perform") && Bind(functions_.multi_poll, "curl_multi_poll") &&
          Bind(functions_.multi_info_read, "curl_multi_info_read") && Bind(functions_.share_init, "curl_share_init") &&
          Bind(functions_.share_setopt, "curl_share_setopt") && Bind(functions_.share_cleanup, "curl_share_cleanup") &&
          Bind(functions_.slist_append, "curl_slist_append") && Bind(functions_.slist_free_all, "curl_slist_free_all") &&
          Bind(functions_.url, "curl_url") && Bind(functions_.url_cleanup, "curl_url_cleanup") &&
          Bind(functions_.url_get, "curl_url_get") && Bind(functions_.url_set, "curl_url_set") &&
          Bind(functions_.free, "curl_free") && Bind(functions_.strnequal, "curl_strnequal"))) {
      return;
    }
    if (functions_.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      library_.SetProblem(library_.File() + ": curl_global_init failed");
      return;
    }
    ready_ = true;
  }
  ~CurlLibrary() {
    if (ready_) functions_.global_cleanup();
  }
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Problem() const { return library_.Problem(); }
  const CurlFunctions& Functions() const { return functions_; }
  [[noreturn]] void EndProgram() const { library_.EndProgram(); }

 private:
  template <typename Function>
  bool Bind(Function& slot, const char* name) {
    return library_.Bind(slot, name);
  }

  DynamicLibrary library_;
  CurlFunctions functions_{};
  bool ready_ = false;
};

CurlLibrary& Library() {
  static CurlLibrary library;
  return library;
}

}  // namespace

bool LoadCurl(std::string& problem) {
  const CurlLibrary& library = Library();
  if (!library.Ready()) problem = library.Problem();
  return library.Ready();
}

const CurlFunctions& Curl() {
  const CurlLibrary& library = Library();
  if (!library.Ready()) library.EndProgram();
  return library.Functions();
}

bool CurlLoaded() { return loaded.load(); }

void SetCurlLibraryFileForTesting(const char* file) { fileForTesting.store(file); }

}  // namespace standin::winhttp
