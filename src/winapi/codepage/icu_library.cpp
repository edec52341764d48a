// ICU opened with dlopen and its functions bound with dlsym, once for the process (a
// function-local static, so threads that need it at once wait for the one load). The names
// looked up are the headers' own: each function's macro from unicode/urename.h, expanded and
// then made a string, is the versioned name the library exports.
#include "winapi/codepage/icu_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

// Two steps, so that the function's name is expanded by the renaming macro first.
#define VELTHORN_ICU_STRING(name) #name
#define VELTHORN_ICU_EXPORT(name) VELTHORN_ICU_STRING(name)

namespace standin {

namespace {

std::atomic<const char*> fileForTesting{nullptr};
std::atomic<bool> loaded{false};

class IcuLibrary {
 public:
  IcuLibrary() {
    const char* forTesting = fileForTesting.load();
    file_ = forTesting != nullptr ? forTesting : kIcuLibraryFile;
    handle_ = dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      const char* reason = dlerror();
      problem_ = reason != nullptr ? reason : file_ + ": cannot be opened";
      return;
    }
    loaded.store(true);
    ready_ = Bind(functions_.open, VELTHORN_ICU_EXPORT(ucnv_open)) &&
             Bind(functions_.close, VELTHORN_ICU_EXPORT(ucnv_close)) &&
             Bind(functions_.toUChars, VELTHORN_ICU_EXPORT(ucnv_toUChars)) &&
             Bind(functions_.getCombiningClass, VELTHORN_ICU_EXPORT(u_getCombiningClass)) &&
             Bind(functions_.getNFCInstance, VELTHORN_ICU_EXPORT(unorm2_getNFCInstance)) &&
             Bind(functions_.composePair, VELTHORN_ICU_EXPORT(unorm2_composePair));
  }
  IcuLibrary(const IcuLibrary&) = delete;
  IcuLibrary& operator=(const IcuLibrary&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Problem() const { return problem_; }
  const IcuFunctions& Functions() const { return functions_; }
  const std::string& File() const { return file_; }

 private:
  template <typename Function>
  bool Bind(Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(dlsym(handle_, name));
    if (slot == nullptr) problem_ = std::string(name) + " is not in " + file_;
    return slot != nullptr;
  }

  std::string file_;
  void* handle_ = nullptr;  // stays open for the program's life: ICU keeps state of its own
  IcuFunctions functions_{};
  std::string problem_;
  bool ready_ = false;
};

}  // namespace

const IcuFunctions& Icu() {
  static const IcuLibrary library;
  if (!library.Ready()) {
    std::fprintf(stderr, "致命错误：无法载入 %s，程序结束。\n%s\n", library.File().c_str(), library.Problem().c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  return library.Functions();
}

bool IcuLoaded() { return loaded.load(); }

void SetIcuLibraryFileForTesting(const char* file) { fileForTesting.store(file); }

}  // namespace standin
