// WCHAR is char16_t on POSIX and wchar_t on Windows: every string here is spelled as units,
// for both.
#include "http/request_handles.h"

#include <string_view>

#include "text/charset.h"

namespace velthorn {

namespace {

ByteBuffer UnitsAsBytes(LPCWSTR units, DWORD count) {
  return ByteBuffer(reinterpret_cast<const char*>(units), count * sizeof(char16_t));
}

// The object name: the path and the query; "/" when the path is empty. The fragment stays
// with the client, as browsers keep it.
ByteBuffer ObjectNameOf(const URL_COMPONENTS& parts) {
  static constexpr WCHAR kRoot[] = {'/', 0};
  const std::basic_string_view<WCHAR> extra(parts.lpszExtraInfo == nullptr ? kRoot + 1 : parts.lpszExtraInfo,
                                            parts.lpszExtraInfo == nullptr ? 0 : parts.dwExtraInfoLength);
  const std::basic_string_view<WCHAR> query = extra.substr(0, extra.find(WCHAR{'#'}));
  ByteBuffer name = parts.dwUrlPathLength < 1 ? UnitsAsBytes(kRoot, 1)
                                              : UnitsAsBytes(parts.lpszUrlPath, parts.dwUrlPathLength);
  name += UnitsAsBytes(query.data(), static_cast<DWORD>(query.size()));
  name.append(sizeof(char16_t), '\0');
  return name;
}

}  // namespace

RequestHandles::~RequestHandles() {
  bound::WinHttpCloseHandle(Request);
  bound::WinHttpCloseHandle(Connection);
  if (OwnsSession) bound::WinHttpCloseHandle(Session);
}

void RequestHandles::CloseForNextHop(bool newHost) {
  bound::WinHttpCloseHandle(Request);
  Request = nullptr;
  if (!newHost) return;
  bound::WinHttpCloseHandle(Connection);
  Connection = nullptr;
}

WideString::WideString(const Text& text) : bytes_(TextToUtf16(text)) {
  if (bytes_.size() < sizeof(char16_t)) bytes_.assign(sizeof(char16_t), '\0');
}

bool CrackAddress(const Text& url, HopAddress& address) {
  if (url.empty()) return false;
  const WideString wideUrl(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!bound::WinHttpCrackUrl(wideUrl.get(), wideUrl.Length(), 0, &parts)) return false;
  address.Url = url;
  address.HostName = Utf16ToText(UnitsAsBytes(parts.lpszHostName, parts.dwHostNameLength));
  address.ObjectName = ObjectNameOf(parts);
  address.Port = parts.nPort;
  address.Secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return true;
}

const char* VerbFor(std::int32_t methodIndex) {
  switch (methodIndex) {
    case 1: return "POST";
    case 2: return "HEAD";
    case 3: return "PUT";
    default: return "GET";
  }
}

bool QueryRawHeaders(HINTERNET request, Text& headerText) {
  DWORD headerSize = 0;
  DWORD headerIndex = 0;
  bound::WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &headerSize, &headerIndex);
  ByteBuffer rawHeaders(headerSize, '\0');
  headerIndex = 0;
  if (!bound::WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr,
                                  rawHeaders.empty() ? nullptr : rawHeaders.data(), &headerSize, &headerIndex)) {
    return false;
  }
  headerText = Utf16ToText(rawHeaders);
  return true;
}

}  // namespace velthorn
