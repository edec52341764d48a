// What the post-extraction baselines share: the page file's bytes, the page decoded from
// code page 936 in one ICU pass, and UTF-16 cells appended to the output as UTF-8.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <string>

namespace bench {

inline std::string ReadPageFile(const char* path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path, "rb")) {
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

inline std::u16string DecodePage936(const std::string& page) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-936", &status);
  std::u16string units(page.size(), u'\0');
  const int32_t length = ucnv_toUChars(converter, units.data(), static_cast<int32_t>(units.size()), page.data(),
                                       static_cast<int32_t>(page.size()), &status);
  units.resize(U_FAILURE(status) ? 0 : static_cast<std::size_t>(length));
  ucnv_close(converter);
  return units;
}

inline void AppendUtf8(std::string& out, const char16_t* units, std::size_t count) {
  const std::size_t at = out.size();
  out.resize(at + 3 * count);
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data() + at, static_cast<int32_t>(out.size() - at), &written, units, static_cast<int32_t>(count),
              &status);
  out.resize(at + static_cast<std::size_t>(written));
}

}  // namespace bench
