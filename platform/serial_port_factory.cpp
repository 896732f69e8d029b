#include "platform/serial_port_factory.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <string>

#include "platform/connect_link.h"
#include "platform/descriptor_kind.h"
#include "platform/serial_port_termios.h"
#include "platform/socket_link.h"
#include "platform/telnet_link.h"

namespace tiva {

namespace {

constexpr int kPortCount = 8;
constexpr const char* kForms =
    "not a link setting (a device path, fd:N, stdio, telnet:fd:N, telnet:stdio, bridge:fd:N, bridge:stdio, "
    "tcp:HOST:PORT or telnet:listen:HOST:PORT)";

// Digits only, no sign or spaces, within [0, max].
bool ParseNumber(std::string_view text, long max, long& value) {
  // Ten digits are enough for INT_MAX (2147483647). A larger ten-digit number either overflows
  // `long`, which from_chars reports, or fails the comparison with `max`.
  if (text.empty() || text.size() > 10) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value <= max;
}

OpenedPort Unusable(std::string problem) { return {nullptr, {}, std::move(problem)}; }

// An empty `problem` is the sign of success. A failed split may already carry a host, so callers
// test `problem` before using the rest.
struct HostPort {
  std::string host;
  std::uint16_t port = 0;
  std::string problem;
};

// "HOST:PORT", the port after the last colon so that IPv6 addresses need
// no brackets; brackets are taken off when present.
HostPort SplitHostPort(std::string_view where, std::string_view form) {
  HostPort split;
  // "::1:2323" splits into host "::1" and port 2323, and "[::1]:2323" gives the same once the
  // brackets are off.
  const std::size_t colon = where.rfind(':');
  if (colon == std::string_view::npos) {
    split.problem = "no port after the host (" + std::string(form) + ")";
    return split;
  }
  split.host = std::string(where.substr(0, colon));
  long port = 0;
  if (!ParseNumber(where.substr(colon + 1), 65535, port) || port == 0) {
    split.problem = "not a port number (1-65535) after the host";
    return split;
  }
  split.port = static_cast<std::uint16_t>(port);
  std::string& host = split.host;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // Checked after the brackets are removed, so "[]:2323" is refused just like ":2323".
  if (host.empty()) split.problem = "no host before the port (" + std::string(form) + ")";
  return split;
}

// The host is looked up only when the port is opened, for both kinds.
OpenedPort ListenFromSetting(std::string_view where, int send_bound_ms, const CallerWait& wait) {
  HostPort split = SplitHostPort(where, "telnet:listen:HOST:PORT");
  if (!split.problem.empty()) return Unusable(split.problem);
  return {std::make_unique<ListenLink>(std::move(split.host), split.port, send_bound_ms, wait), {}, {}};
}

OpenedPort ConnectFromSetting(std::string_view where, int send_bound_ms) {
  HostPort split = SplitHostPort(where, "tcp:HOST:PORT");
  if (!split.problem.empty()) return Unusable(split.problem);
  return {std::make_unique<ConnectLink>(std::move(split.host), split.port, send_bound_ms), {}, {}};
}

OpenedPort ByteLinkFromSetting(std::string_view setting, int send_bound_ms) {
  // Standard input and output are two descriptors, while fd:N names one that serves both
  // directions and is passed twice.
  if (setting == "stdio") return {std::make_unique<SocketLink>(0, 1, send_bound_ms), {}, {}};
  if (setting.starts_with("fd:")) {
    long fd = 0;
    if (!ParseNumber(setting.substr(3), INT_MAX, fd)) return Unusable("not a descriptor number after fd:");
    return {std::make_unique<SocketLink>(static_cast<int>(fd), static_cast<int>(fd), send_bound_ms), {}, {}};
  }
  return Unusable(kForms);
}

}  // namespace

// For "telnet:listen:localhost:2323" the two prefixes come off in turn, "localhost:2323" goes to
// ListenFromSetting, and the ListenLink is wrapped in a TelnetLink. A device path or a tcp: link
// is returned without a Telnet layer. `wait` matters only to the listening form.
OpenedPort SerialPortFromSetting(std::string_view setting, int send_bound_ms, const CallerWait& wait) {
  if (setting.starts_with("/")) {
    return {std::make_unique<TermiosSerialPort>(std::string(setting), send_bound_ms), {}, {}};
  }
  constexpr std::string_view kTcp = "tcp:";
  if (setting.starts_with(kTcp)) return ConnectFromSetting(setting.substr(kTcp.size()), send_bound_ms);
  constexpr std::string_view kBridge = "bridge:";
  if (setting.starts_with(kBridge)) {
    OpenedPort bytes = ByteLinkFromSetting(setting.substr(kBridge.size()), send_bound_ms);
    // Returning the failed result as it is keeps its problem text and keeps a null port out of
    // TelnetLink.
    if (!bytes.port) return bytes;
    return {std::make_unique<TelnetLink>(std::move(bytes.port), TelnetLink::Mode::kInputOnly), {}, {}};
  }
  constexpr std::string_view kTelnet = "telnet:";
  if (!setting.starts_with(kTelnet)) return ByteLinkFromSetting(setting, send_bound_ms);
  setting.remove_prefix(kTelnet.size());
  constexpr std::string_view kListen = "listen:";
  OpenedPort bytes = setting.starts_with(kListen)
                         ? ListenFromSetting(setting.substr(kListen.size()), send_bound_ms, wait)
                         : ByteLinkFromSetting(setting, send_bound_ms);
  if (!bytes.port) return bytes;
  return {std::make_unique<TelnetLink>(std::move(bytes.port)), {}, {}};
}

OpenedPort OpenPortFromSetting(std::string_view name, std::string_view value, const CallerWait& wait,
                               AnswerWait answer) {
  const std::string named = std::string(name) + "=" + std::string(value);
  const std::optional<PortSetting> split = SplitPortSetting(value);
  // The split comes before the link is looked at, so a bad character set is reported even when the
  // link is wrong too.
  if (!split) return Unusable(named + ": the character set after the last comma is not utf8, cp437 or auto");
  OpenedPort opened = SerialPortFromSetting(split->link, kSendBoundMs, wait);
  opened.setting = named;
  if (!opened.port) {
    opened.problem = opened.setting + ": " + opened.problem;
    return opened;
  }
  // The finished port, any Telnet layer included, is handed over here, so the character-set
  // handling sits outside the Telnet handling.
  opened.port = WithCallerCharset(std::move(opened.port), split->charset, std::move(answer));
  return opened;
}

OpenedPort OpenSerialPortFromSettings(int port, const Environment& environment, const CallerWait& wait,
                                      AnswerWait answer) {
  if (port < 0 || port >= kPortCount) {
    // The number as the drop file wrote it, which counts from 1 in 16 bits.
    const int com = (port + 1) & 0xFFFF;
    // The mask turns port -2 into COM65535 and port -1 into COM0, so the message shows no negative
    // number.
    return Unusable("COM" + std::to_string(com) + " is not a port that can be set (TIVA_COM1 .. TIVA_COM8)");
  }
  const std::string name = "TIVA_COM" + std::to_string(port + 1);
  const std::optional<std::string> setting = environment.Get(name);
  if (!setting) return Unusable(name + " is not set");
  return OpenPortFromSetting(name, *setting, wait, std::move(answer));
}

namespace {

std::string DescriptorProblem(long fd) {
  if (DescriptorKindOf(static_cast<int>(fd)) == DescriptorKind::kClosed)
    return "descriptor " + std::to_string(fd) + " is not open";
  return NotAConnection(static_cast<int>(fd));
}

// The link part of a setting (no character set), looked at as the door
// would open it, but without opening anything.
std::string LinkProblem(std::string_view setting) {
  if (setting.starts_with("/")) {
    struct stat info {};
    return stat(std::string(setting).c_str(), &info) == 0 ? std::string() : std::string(std::strerror(errno));
  }
  if (setting == "stdio") {
    std::string problem = DescriptorProblem(0);
    return problem.empty() ? DescriptorProblem(1) : problem;
  }
  if (setting.starts_with("fd:")) {
    long fd = 0;
    if (!ParseNumber(setting.substr(3), INT_MAX, fd)) return "not a descriptor number after fd:";
    return DescriptorProblem(fd);
  }
  if (setting.starts_with("tcp:")) return SplitHostPort(setting.substr(4), "tcp:HOST:PORT").problem;
  if (setting.starts_with("telnet:listen:"))
    return SplitHostPort(setting.substr(14), "telnet:listen:HOST:PORT").problem;
  if (setting.starts_with("telnet:")) return LinkProblem(setting.substr(7));
  if (setting.starts_with("bridge:")) {
    const std::string_view rest = setting.substr(7);
    return rest == "stdio" || rest.starts_with("fd:") ? LinkProblem(rest) : std::string(kForms);
  }
  return kForms;
}

}  // namespace

std::string PortSettingProblem(std::string_view value) {
  const std::optional<PortSetting> split = SplitPortSetting(value);
  if (!split) return "the character set after the last comma is not utf8, cp437 or auto";
  return LinkProblem(split->link);
}

}  // namespace tiva
