// How large a response's header block may grow: WinHTTP's default limit, which the stand-in
// keeps to as well, and the words every request routine uses when a response passes it.
#pragma once

#include <cstddef>
#include <string>

namespace standin::winhttp {

// A response whose header block grows beyond this fails the receive.
inline constexpr std::size_t kMaxResponseHeaderBytes = 64 * 1024;

// "header block beyond 64 KiB"
inline std::string HeaderOverflowDetail() {
  return "header block beyond " + std::to_string(kMaxResponseHeaderBytes >> 10) + " KiB";
}

}  // namespace standin::winhttp
