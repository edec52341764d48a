// ICU, opened on its first use rather than at program start: code page 936 and UTF-8 never
// need it (constant tables and header macros), so a run that converts only those (posts,
// match of a code page 936 page) never loads it nor its data. The stream class's other
// charsets and the composition of combining marks open it.
#pragma once

#ifndef _WIN32
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#include <memory>
#include <string>

namespace standin {

class DynamicLibrary;

// The library's file name as the dynamic loader finds it, from the version of the headers
// the program was built with.
inline constexpr const char* kIcuLibraryFile = "libicuuc.so." U_ICU_VERSION_SHORT;

// The functions of ICU the program calls, under their names without the prefix, each bound
// through its own declaration so that a mismatch fails to compile; the library exports them
// under their versioned names (ucnv_open_72), which its headers' renaming gives.
struct IcuFunctions {
  decltype(&::ucnv_open) open;
  decltype(&::ucnv_close) close;
  decltype(&::ucnv_toUChars) toUChars;
  decltype(&::u_getCombiningClass) getCombiningClass;
  decltype(&::unorm2_getNFCInstance) getNFCInstance;
  decltype(&::unorm2_composePair) composePair;
};

// ICU opened from `file` and its functions bound by this object; the library stays loaded for
// the program's life. The program's own is Icu()'s, of kIcuLibraryFile.
class IcuLibrary {
 public:
  explicit IcuLibrary(const char* file);
  ~IcuLibrary();
  IcuLibrary(const IcuLibrary&) = delete;
  IcuLibrary& operator=(const IcuLibrary&) = delete;

  bool Opened() const;
  // The functions. A library (or a function of it) that cannot be had is fatal: the program
  // says which and why, and ends, as it does for a missing network library.
  const IcuFunctions& Functions() const;

 private:
  std::unique_ptr<DynamicLibrary> library_;
  IcuFunctions functions_{};
  bool ready_ = false;
};

// The functions of the program's ICU, opening the library and binding them first where that
// has not happened (once per process, whichever thread comes first).
const IcuFunctions& Icu();

// Whether this process has opened its ICU through Icu() (for tests: which runs need it).
bool IcuLoaded();

}  // namespace standin
#endif
