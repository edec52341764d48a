// Which proxy a forum's requests go through: the one --proxy names, else the environment's
// http_proxy or https_proxy for the address's scheme, never for a host no_proxy names. Only
// http:// proxies; their passwords come from a file or the environment, never the arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "watch/fetch_route.h"

namespace velthorn::watch {

struct ProxySettings {
  std::string Given;  // --proxy's address; empty: none given
  // The password of the user --proxy names: from --proxy-password-file or VELTHORN_PROXY_PASSWORD.
  std::optional<std::string> GivenPassword;
  // The environment's, as they were at the start (each empty when unset).
  std::string HttpProxy;
  std::string HttpsProxy;
  std::string NoProxy;
};

// Why `address` names no proxy that watch can use (another scheme than http://, no host, a
// path after it); none when it does. `option` names where it came from in the message.
std::optional<std::string> ProxyProblem(std::string_view option, std::string_view address);

// Whether the address holds a password.
bool ProxyHoldsPassword(std::string_view address);

// The proxy for the requests to `address` (UTF-8); no address when they go straight.
ProxyRoute ProxyFor(const ProxySettings& settings, std::string_view address);

// Whether no_proxy's value names the host of `address` (a name or a domain, with or without
// a leading dot, "*" for all; a port after a name restricts it to that port).
bool BypassesProxy(std::string_view noProxy, std::string_view address);

}  // namespace velthorn::watch
