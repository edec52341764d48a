// The INI reader with private-profile-string rules, used for 配置.ini on every platform so
// that the file is read as code page 936 whatever the machine's own ANSI code page is. It
// works on the file's bytes; the runtime opens and bounds the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace profile {

// The longest value handed back, in bytes (the caller's buffer of 10240 less the terminator).
inline constexpr std::size_t kMaxValueBytes = 10239;

// The value of `key` in `section` of an INI text in code page 936. Section and key names
// compare without regard to the case of Latin letters and without surrounding spaces; the
// first matching section and the first matching key in it win; one pair of quotes around the
// value is removed. Empty when the section or key is missing or a name is empty. Names and
// result are code page 936.
std::string FindProfileValueInText(std::string_view text, std::string_view section, std::string_view key);

// The same in an INI file given as its raw bytes, decoded as ProfileText (profile_text.h)
// decodes them; empty when they cannot be decoded.
std::string FindProfileValue(std::string_view fileBytes, std::string_view section, std::string_view key);

// A file name as the caller gave it, without its leading bytes up to 0x20, which the system
// reader ignores as it does before section and key names.
std::string_view WithoutLeadingProfileSpaces(std::string_view name);

}  // namespace profile
