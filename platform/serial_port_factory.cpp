#include "platform/serial_port_factory.h"

#include <arpa/inet.h>

#include <charconv>
#include <climits>
#include <string>

#include "platform/listen_link.h"
#include "platform/serial_port_termios.h"
#include "platform/socket_link.h"
#include "platform/telnet_link.h"

namespace tiva {

namespace {

constexpr int kPortCount = 8;

// Digits only, no sign or spaces, within [0, max].
bool ParseNumber(std::string_view text, long max, long& value) {
  if (text.empty() || text.size() > 10) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value <= max;
}

bool NumericAddress(const std::string& host) {
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// "HOST:PORT", the port after the last colon so that IPv6 addresses need
// no brackets; brackets are taken off when present.
std::unique_ptr<SerialPort> ListenFromSetting(std::string_view where, int send_bound_ms) {
  const std::size_t colon = where.rfind(':');
  if (colon == std::string_view::npos) return nullptr;
  std::string host(where.substr(0, colon));
  long port = 0;
  if (!ParseNumber(where.substr(colon + 1), 65535, port) || port == 0) return nullptr;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!NumericAddress(host)) return nullptr;
  return std::make_unique<ListenLink>(host, static_cast<std::uint16_t>(port), send_bound_ms);
}

std::unique_ptr<SerialPort> ByteLinkFromSetting(std::string_view setting, int send_bound_ms) {
  if (setting == "stdio") return std::make_unique<SocketLink>(0, 1, send_bound_ms);
  if (setting.starts_with("fd:")) {
    long fd = 0;
    if (!ParseNumber(setting.substr(3), INT_MAX, fd)) return nullptr;
    return std::make_unique<SocketLink>(static_cast<int>(fd), static_cast<int>(fd), send_bound_ms);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<SerialPort> SerialPortFromSetting(std::string_view setting, int send_bound_ms) {
  if (setting.starts_with("/")) return std::make_unique<TermiosSerialPort>(std::string(setting), send_bound_ms);
  constexpr std::string_view kTelnet = "telnet:";
  if (!setting.starts_with(kTelnet)) return ByteLinkFromSetting(setting, send_bound_ms);
  setting.remove_prefix(kTelnet.size());
  constexpr std::string_view kListen = "listen:";
  std::unique_ptr<SerialPort> bytes = setting.starts_with(kListen)
                                          ? ListenFromSetting(setting.substr(kListen.size()), send_bound_ms)
                                          : ByteLinkFromSetting(setting, send_bound_ms);
  if (!bytes) return nullptr;
  return std::make_unique<TelnetLink>(std::move(bytes));
}

std::unique_ptr<SerialPort> OpenSerialPortFromSettings(int port, const Environment& environment, AnswerWait wait) {
  if (port < 0 || port >= kPortCount) return nullptr;
  const std::optional<std::string> setting = environment.Get("TIVA_COM" + std::to_string(port + 1));
  if (!setting) return nullptr;
  const std::optional<PortSetting> split = SplitPortSetting(*setting);
  if (!split) return nullptr;
  return WithCallerCharset(SerialPortFromSetting(split->link, kSendBoundMs), split->charset, std::move(wait));
}

}  // namespace tiva
