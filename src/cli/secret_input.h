// Secrets kept out of the command line, where every user of the machine sees them (ps): the
// first line of a file, or a variable of the environment. request and watch read them alike.
#pragma once

#include <cstddef>
#include <string>

namespace velthorn::cli {

// What a file of a password or of header lines may hold; a browser's cookies.txt is larger.
inline constexpr std::size_t kSmallFileBytes = std::size_t{1} << 20;

// The bytes of the file an option names ("-": standard input), at most `limit`; false with
// "cannot read OPTION 'NAME': reason" in `problem`.
bool ReadNamedFile(const std::string& option, const std::string& name, std::size_t limit, std::string& text,
                   std::string& problem);

// A password: the file's first line, without its line end.
bool ReadPasswordFile(const std::string& option, const std::string& name, std::string& password,
                      std::string& problem);

// The variable's value when it is set and not empty; null otherwise.
const char* FromEnvironment(const char* name);

}  // namespace velthorn::cli
