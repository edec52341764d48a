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

// Set once the program's own ICU is opened.
std::atomic<bool> programsLoaded{false};

}  // namespace

IcuLibrary::IcuLibrary(const char* file) : library_(std::make_unique<DynamicLibrary>(file)) {
  DynamicLibrary& library = *library_;
  if (!library.Opened()) return;
  ready_ = library.Bind(functions_.open, VELTHORN_ICU_EXPORT(ucnv_open)) &&
           library.Bind(functions_.close, VELTHORN_ICU_EXPORT(ucnv_close)) &&
           library.Bind(functions_.toUChars, VELTHORN_ICU_EXPORT(ucnv_toUChars)) &&
           library.Bind(functions_.getCombiningClass, VELTHORN_ICU_EXPORT(u_getCombiningClass)) &&
           library.Bind(functions_.getNFCInstance, VELTHORN_ICU_EXPORT(unorm2_getNFCInstance)) &&
           library.Bind(functions_.composePair, VELTHORN_ICU_EXPORT(unorm2_composePair));
}

IcuLibrary::~IcuLibrary() = default;

const IcuFunctions& IcuLibrary::Functions() const {
  if (!ready_) library_->EndProgram();
  return functions_;
}

bool IcuLibrary::Opened() const { return library_->Opened(); }

const IcuFunctions& Icu() {
  static const IcuLibrary library(kIcuLibraryFile);
  static const bool noted = (programsLoaded.store(library.Opened()), true);
  static_cast<void>(noted);
  return library.Functions();
}

bool IcuLoaded() { return programsLoaded.load(); }

}  // namespace standin
