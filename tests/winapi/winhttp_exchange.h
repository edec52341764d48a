// Test helper: one complete request through the WinHTTP stand-in, stage by stage, reporting
// where it stopped and what it read.
#pragma once

#include <string>
#include <vector>

#include "winapi/winhttp/winhttp_standin.h"

namespace velthorn::testing {

struct ExchangeOptions {
  std::u16string Verb = u"GET";
  std::u16string ProxyList;  // empty: no proxy
  std::u16string Headers;    // CR LF separated, without a final CR LF
  std::string Body;
  std::u16string ServerUser, ServerPassword;
  std::u16string ProxyUser, ProxyPassword;
  int TimeoutMs = 5000;
  bool DisableCookies = false;
  bool DisableRedirects = false;
  DWORD ReceiveResponseTimeoutMs = 0;  // 0: not set (WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT)
  DWORD Decompression = 0;             // 0: not set (WINHTTP_OPTION_DECOMPRESSION)
};

enum class Stage { Crack, Open, Connect, OpenRequest, Options, Send, Receive, Read, Headers, Done };

struct Exchange {
  Stage StoppedAt = Stage::Crack;
  std::string Body;
  std::string RawHeaders;  // narrowed from UTF-16 (the server sends ASCII)
  std::size_t LargestAvailable = 0;
  // The stack's error where it stopped short of Done: code and the stand-in's account of it.
  DWORD LastError = 0;
  std::string LastErrorDetail;
};

Exchange RunExchange(const std::u16string& url, const ExchangeOptions& options = {});

std::u16string Wide(const std::string& ascii);
std::string Narrow(const std::u16string& ascii);

}  // namespace velthorn::testing
