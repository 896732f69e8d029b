#include "web/access.h"

#include <fstream>

namespace tiva::web {

std::string_view TokenInQuery(std::string_view query) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.starts_with("token=")) return pair.substr(6);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

bool TokenMatches(std::string_view expected, std::string_view given) {
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    differ |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return differ == 0;
}

Access RequestAccess(const AccessPolicy& policy, std::string_view query, std::string_view authorization) {
  constexpr std::string_view kBearer = "Bearer ";
  bool has_token = TokenMatches(policy.token, TokenInQuery(query));
  if (!has_token && authorization.starts_with(kBearer)) {
    has_token = TokenMatches(policy.token, authorization.substr(kBearer.size()));
  }
  if (policy.token_to_view && !has_token) return Access::kRefused;
  if (policy.read_only) return Access::kView;
  return has_token || policy.open_keys ? Access::kControl : Access::kView;
}

bool OriginAllowed(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (origin.size() == scheme.size() + host.size() && origin.starts_with(scheme) &&
        origin.substr(scheme.size()) == host) {
      return true;
    }
  }
  return false;
}

std::string RandomToken() {
  std::ifstream random("/dev/urandom", std::ios::binary);
  unsigned char bytes[16];
  if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return {};
  constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0xF];
  }
  return token;
}

}  // namespace tiva::web
