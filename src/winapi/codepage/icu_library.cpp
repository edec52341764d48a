// ICU opened with dlopen and its functions bound with dlsym, once for the process (a
// function-local static, so threads that need it at once wait for the one load). The names
// looked up are the headers' own: each function's macro from unicode/urename.h, expanded and
// then made a string, is the versioned name the library exports.
#include "winapi/codepage/icu_library.h"

#include <atomic>

#include "winapi/dynamic_library/dynamic_library.h"

// Two steps, so that the function's name is expanded by the renaming macro first.
#define VELTHORN_ICU_STRING(name) #name
#define VELTHORN_ICU_EXPORT(name) VELTHORN_ICU_STRING(name)

namespace standin {

namespace {

std::atomic<const char*> fileForTesting{nullptr};
std::atomic<bool> loaded{false};

const char* LibraryFile() {
  const char* forTesting = fileForTesting.load();
  return forTesting != nullptr ? forTesting : kIcuLibraryFile;
}

class IcuLibrary {
 public:
  IcuLibrary() : library_(LibraryFile()) {
    if (!library_.Opened()) return;
    loaded.store(true);
    ready_ = library_.Bind(functions_.open, VELTHORN_ICU_EXPORT(ucnv_open)) &&
             library_.Bind(functions_.close, VELTHORN_ICU_EXPORT(ucnv_close)) &&
             library_.Bind(functions_.toUChars, VELTHORN_ICU_EXPORT(ucnv_toUChars)) &&
             library_.Bind(functions_.getCombiningClass, VELTHORN_ICU_EXPORT(u_getCombiningClass)) &&
             library_.Bind(functions_.getNFCInstance, VELTHORN_ICU_EXPORT(unorm2_getNFCInstance)) &&
             library_.Bind(functions_.composePair, VELTHORN_ICU_EXPORT(unorm2_composePair));
  }

  const IcuFunctions& Functions() const {
    if (!ready_) library_.EndProgram();
    return functions_;
  }

 private:
  DynamicLibrary library_;
  IcuFunctions functions_{};
  bool ready_ = false;
};

}  // namespace

const IcuFunctions& Icu() {
  static const IcuLibrary library;
  return library.Functions();
}

bool IcuLoaded() { return loaded.load(); }

void SetIcuLibraryFileForTesting(const char* file) { fileForTesting.store(file); }

}  // namespace standin
