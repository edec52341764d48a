// What WebRequest hands WinHTTP and keeps of it: the session, connection and request of one
// call, its texts as the stack takes them, one hop's address as the stack splits it, and the
// response's raw header block.
#pragma once

#include <cstdint>

#include "seams/system_bindings.h"
#include "seams/text_types.h"

namespace velthorn {

// The session, connection and request of one call, closed request first; a handle that was
// never opened is closed as 0, which the stack ignores.
struct RequestHandles {
  HINTERNET Session = nullptr;
  bool OwnsSession = true;  // false: the caller's, which it closes itself
  HINTERNET Connection = nullptr;
  HINTERNET Request = nullptr;
  RequestHandles() = default;
  RequestHandles(const RequestHandles&) = delete;
  RequestHandles& operator=(const RequestHandles&) = delete;
  ~RequestHandles();
  // Before the next hop: its request is a new one, on a new connection when the host changes.
  void CloseForNextHop(bool newHost);
};

// A UTF-16 string for WinHTTP, its terminator kept; the empty text is the empty string "",
// never a buffer without a terminator.
class WideString {
 public:
  explicit WideString(const Text& text);
  LPCWSTR get() const { return reinterpret_cast<LPCWSTR>(bytes_.data()); }
  // Units without the terminator.
  DWORD Length() const { return static_cast<DWORD>(bytes_.size() / sizeof(char16_t) - 1); }

 private:
  ByteBuffer bytes_;
};

// The parts of one hop's address, as WinHttpCrackUrl splits it.
struct HopAddress {
  Text Url;
  Text HostName;
  ByteBuffer ObjectName;  // UTF-16, terminated: the path and the query, "/" for an empty path
  INTERNET_PORT Port = 0;
  bool Secure = false;
};

// False when the stack cannot split the address (the empty one included).
bool CrackAddress(const Text& url, HopAddress& address);

// The verb of MethodIndex: 1 "POST", 2 "HEAD", 3 "PUT", any other "GET".
const char* VerbFor(std::int32_t methodIndex);

// The raw header block of the response (measuring call, then the fetch); false when the
// stack gives none.
bool QueryRawHeaders(HINTERNET request, Text& headerText);

}  // namespace velthorn
