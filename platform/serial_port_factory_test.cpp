#include "platform/serial_port_factory.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/listen_link.h"
#include "platform/serial_port_termios.h"
#include "platform/socket_link.h"
#include "platform/telnet_link.h"
#include "platform/testing/fake_environment.h"

namespace tiva {
namespace {

enum class Kind { kNone, kSerial, kSocket, kTelnet };

Kind KindOf(const SerialPort* port) {
  if (port == nullptr) return Kind::kNone;
  if (dynamic_cast<const TermiosSerialPort*>(port) != nullptr) return Kind::kSerial;
  if (dynamic_cast<const SocketLink*>(port) != nullptr) return Kind::kSocket;
  if (dynamic_cast<const TelnetLink*>(port) != nullptr) return Kind::kTelnet;
  return Kind::kNone;
}

struct Case {
  const char* setting;
  Kind kind;
};

constexpr Case kCases[] = {
    {"/dev/ttyS0", Kind::kSerial},
    {"/dev/pts/3", Kind::kSerial},
    {"fd:0", Kind::kSocket},
    {"fd:7", Kind::kSocket},
    {"fd:2147483647", Kind::kSocket},
    {"stdio", Kind::kSocket},
    {"telnet:fd:5", Kind::kTelnet},
    {"telnet:stdio", Kind::kTelnet},
    {"telnet:listen:127.0.0.1:2323", Kind::kTelnet},
    {"telnet:listen:::1:2323", Kind::kTelnet},
    {"telnet:listen:[::1]:2323", Kind::kTelnet},
    {"", Kind::kNone},
    {"fd:", Kind::kNone},
    {"fd:-1", Kind::kNone},
    {"fd:+3", Kind::kNone},
    {"fd: 3", Kind::kNone},
    {"fd:3x", Kind::kNone},
    {"fd:2147483648", Kind::kNone},
    {"fd:99999999999999999999", Kind::kNone},
    {"FD:3", Kind::kNone},
    {"stdio ", Kind::kNone},
    {"dev/ttyS0", Kind::kNone},
    {"telnet:", Kind::kNone},
    {"telnet:telnet:fd:3", Kind::kNone},
    {"telnet:/dev/ttyS0", Kind::kNone},
    {"telnet:listen:127.0.0.1", Kind::kNone},
    {"telnet:listen:127.0.0.1:0", Kind::kNone},
    {"telnet:listen:127.0.0.1:65536", Kind::kNone},
    {"telnet:listen:localhost:23", Kind::kNone},
    {"telnet:listen::23", Kind::kNone},
    {"listen:127.0.0.1:23", Kind::kNone},
    {"COM1", Kind::kNone},
};

TEST(SerialPortFromSetting, KnowsEveryForm) {
  for (const Case& c : kCases) {
    EXPECT_EQ(c.kind, KindOf(SerialPortFromSetting(c.setting).get())) << '"' << c.setting << '"';
  }
}

TEST(OpenSerialPortFromSettings, ReadsTheSettingOfThePort) {
  FakeEnvironment environment;
  environment.Set("TIVA_COM1", "stdio");
  environment.Set("TIVA_COM2", "telnet:stdio");
  environment.Set("TIVA_COM8", "fd:4");
  environment.Set("TIVA_COM3", "nonsense");
  EXPECT_EQ(Kind::kSocket, KindOf(OpenSerialPortFromSettings(0, environment).get()));
  EXPECT_EQ(Kind::kTelnet, KindOf(OpenSerialPortFromSettings(1, environment).get()));
  EXPECT_EQ(Kind::kNone, KindOf(OpenSerialPortFromSettings(2, environment).get()));
  EXPECT_EQ(Kind::kNone, KindOf(OpenSerialPortFromSettings(3, environment).get()));
  EXPECT_EQ(Kind::kSocket, KindOf(OpenSerialPortFromSettings(7, environment).get()));
}

TEST(OpenSerialPortFromSettings, NoPortOutsideComOneToEight) {
  FakeEnvironment environment;
  for (int n = 0; n <= 9; ++n) environment.Set("TIVA_COM" + std::to_string(n), "stdio");
  environment.Set("TIVA_COM65536", "stdio");
  for (const int port : {-1, 8, 9, 255, 65535}) {
    EXPECT_EQ(nullptr, OpenSerialPortFromSettings(port, environment)) << port;
  }
}

TEST(OpenSerialPortFromSettings, AnInheritedSocketWorks) {
  int fds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
  FakeEnvironment environment;
  environment.Set("TIVA_COM2", "fd:" + std::to_string(fds[0]));
  auto port = OpenSerialPortFromSettings(1, environment);
  ASSERT_NE(nullptr, port);
  ASSERT_EQ(kDriverReady, port->Init());
  port->Send('!');
  port->Push();
  char got = 0;
  EXPECT_EQ(1, read(fds[1], &got, 1));
  EXPECT_EQ('!', got);
  port.reset();
  close(fds[0]);
  close(fds[1]);
}

// A program run while the port is closed takes over only a connection the
// BBS handed over on a descriptor of its own, whether the port is open or
// not when asked.
TEST(SerialPortFromSetting, OnlyAHandedOverConnectionIsForAProgramToInherit) {
  int fds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
  const std::string handed = std::to_string(fds[0]);
  struct Inherits {
    std::string setting;
    std::vector<int> fds;
  };
  const Inherits kInherits[] = {
      {"fd:" + handed, {fds[0]}},
      {"telnet:fd:" + handed, {fds[0]}},
      {"fd:0", {}},  // the standard streams are the program's own
      {"stdio", {}},
      {"telnet:stdio", {}},
      {"telnet:listen:127.0.0.1:2323", {}},  // the door's own connection
      {"/dev/ttyS0", {}},                    // opened by its path
  };
  for (const Inherits& c : kInherits) {
    std::unique_ptr<SerialPort> port = SerialPortFromSetting(c.setting);
    ASSERT_NE(nullptr, port) << c.setting;
    std::vector<int> closed;
    port->AddHandedOverDescriptors(closed);
    EXPECT_EQ(closed, c.fds) << c.setting;
    if (c.fds.empty()) continue;
    ASSERT_EQ(kDriverReady, port->Init());
    std::vector<int> open;
    port->AddHandedOverDescriptors(open);
    EXPECT_EQ(open, c.fds) << c.setting << " open: the door's own copy is not among them";
    port->Deinit();
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace tiva
