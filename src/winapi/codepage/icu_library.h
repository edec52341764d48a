// ICU, opened on its first use rather than at program start: code page 936 and UTF-8 never
// need it (constant tables and header macros), so a run that converts only those (posts,
// match of a code page 936 page) never loads it nor its data. The stream class's other
// charsets and the composition of combining marks open it.
#pragma once

#ifndef _WIN32
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#include <string>

namespace standin {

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

// The functions, opening the library and binding them first where that has not happened
// (once per process, whichever thread comes first). A library that cannot be had is fatal:
// the program says which and why, and ends, as it does for a missing network library.
const IcuFunctions& Icu();

// Whether this process has opened ICU through Icu() (for tests: which runs need it).
bool IcuLoaded();

// Test seam: the file opened in place of kIcuLibraryFile, set before anything loads it, so
// that a test can run a program whose ICU is missing. Nothing in the product sets it.
void SetIcuLibraryFileForTesting(const char* file);

}  // namespace standin
#endif
