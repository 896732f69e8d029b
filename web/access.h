// access.h — who may see the board and who may act on it: the token a
// request brings, and the Origin a WebSocket comes from.
#pragma once

#include <string>
#include <string_view>

namespace tiva::web {

struct AccessPolicy {
  std::string token;
  bool token_to_view = false;  // every request needs the token (not on the loopback address)
  bool open_keys = false;      // keys and node messages need no token
  bool read_only = false;      // nobody sends keys or node messages
};

enum class Access {
  kRefused,  // no page, no WebSocket
  kView,     // the board is shown
  kControl,  // keys and node messages too
};

// What a request with this query string (after '?', may be empty) and
// Authorization header (may be empty) may do.
Access RequestAccess(const AccessPolicy& policy, std::string_view query, std::string_view authorization);

// The `token` parameter of a query string; empty when there is none.
std::string_view TokenInQuery(std::string_view query);

// Compares in a time that depends on the lengths only.
bool TokenMatches(std::string_view expected, std::string_view given);

// True when a WebSocket's Origin header names the host the page came from
// (`host`, the request's Host header), over http or https. Browsers always
// send Origin on a WebSocket; one without it is refused too.
bool OriginAllowed(std::string_view origin, std::string_view host);

// A random token of 32 hexadecimal digits from the system's random source;
// empty when that cannot be read.
std::string RandomToken();

}  // namespace tiva::web
