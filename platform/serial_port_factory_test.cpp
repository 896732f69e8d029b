#include "platform/serial_port_factory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/connect_link.h"
#include "platform/listen_link.h"
#include "platform/serial_port_termios.h"
#include "platform/socket_link.h"
#include "platform/telnet_link.h"
#include "platform/testing/fake_environment.h"

namespace tiva {
namespace {

// Every form a sysop may write, named when a setting is none of them.
constexpr const char* kForms =
    "not a link setting (a device path, fd:N, stdio, telnet:fd:N, telnet:stdio, bridge:fd:N, bridge:stdio, "
    "tcp:HOST:PORT or telnet:listen:HOST:PORT)";

enum class Kind { kNone, kSerial, kSocket, kTelnet, kConnect };

// A link type that is not listed here comes back as kNone, just like a null port, so a new type
// needs its own line before a table can expect it.
Kind KindOf(const SerialPort* port) {
  if (port == nullptr) return Kind::kNone;
  if (dynamic_cast<const TermiosSerialPort*>(port) != nullptr) return Kind::kSerial;
  if (dynamic_cast<const SocketLink*>(port) != nullptr) return Kind::kSocket;
  if (dynamic_cast<const TelnetLink*>(port) != nullptr) return Kind::kTelnet;
  if (dynamic_cast<const ConnectLink*>(port) != nullptr) return Kind::kConnect;
  return Kind::kNone;
}

struct Case {
  const char* setting;
  Kind kind;
};

// The number after fd: must be plain digits that fit an int: 2147483647 passes, 2147483648 is one
// too many, and a sign, a blank or a trailing letter is refused. In telnet:listen:::1:2323 the
// last colon parts host ::1 from port 2323. Ports 0 and 65536 lie just outside the range. The
// telnet: and bridge: prefixes cannot be stacked.
constexpr Case kCases[] = {
    {"/dev/ttyS0", Kind::kSerial},
    {"/dev/pts/3", Kind::kSerial},
    {"fd:0", Kind::kSocket},
    {"fd:7", Kind::kSocket},
    {"fd:2147483647", Kind::kSocket},
    {"stdio", Kind::kSocket},
    {"telnet:fd:5", Kind::kTelnet},
    {"telnet:stdio", Kind::kTelnet},
    {"bridge:fd:5", Kind::kTelnet},
    {"tcp:127.0.0.1:4000", Kind::kConnect},
    {"tcp:[::1]:4000", Kind::kConnect},
    {"tcp:localhost:0", Kind::kNone},
    {"tcp:127.0.0.1", Kind::kNone},
    {"tcp::4000", Kind::kNone},
    {"bridge:stdio", Kind::kTelnet},
    {"bridge:telnet:fd:5", Kind::kNone},
    {"bridge:listen:127.0.0.1:23", Kind::kNone},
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
    {"telnet:listen:localhost:23", Kind::kTelnet},
    {"telnet:listen:[localhost]:23", Kind::kTelnet},
    {"telnet:listen:[]:23", Kind::kNone},
    {"telnet:listen::23", Kind::kNone},
    {"listen:127.0.0.1:23", Kind::kNone},
    {"COM1", Kind::kNone},
};

TEST(SerialPortFromSetting, KnowsEveryForm) {
  for (const Case& c : kCases) {
    const OpenedPort made = SerialPortFromSetting(c.setting);
    EXPECT_EQ(c.kind, KindOf(made.port.get())) << '"' << c.setting << '"';
    EXPECT_EQ(made.port == nullptr, !made.problem.empty()) << "a reason exactly when there is no port: " << c.setting;
  }
}

// What the sysop reads when a setting is unusable: the reason, never the
// same one for different mistakes.
TEST(SerialPortFromSetting, SaysWhatIsWrongWithAValue) {
  struct Reason {
    const char* setting;
    const char* problem;
  };
  constexpr Reason kReasons[] = {
      {"", kForms},
      {"telnet:lisen:127.0.0.1:2323", kForms},
      {"COM1", kForms},
      {"fd:x", "not a descriptor number after fd:"},
      {"telnet:fd:-1", "not a descriptor number after fd:"},
      {"telnet:listen:127.0.0.1", "no port after the host (telnet:listen:HOST:PORT)"},
      {"telnet:listen:localhost:0", "not a port number (1-65535) after the host"},
      {"telnet:listen:localhost:telnet", "not a port number (1-65535) after the host"},
      {"telnet:listen::2323", "no host before the port (telnet:listen:HOST:PORT)"},
      {"telnet:listen:[]:2323", "no host before the port (telnet:listen:HOST:PORT)"},
  };
  for (const Reason& r : kReasons) {
    const OpenedPort made = SerialPortFromSetting(r.setting);
    EXPECT_EQ(nullptr, made.port) << r.setting;
    EXPECT_EQ(r.problem, made.problem) << r.setting;
  }
}

TEST(OpenSerialPortFromSettings, ReadsTheSettingOfThePort) {
  FakeEnvironment environment;
  environment.Set("TIVA_COM1", "stdio");
  environment.Set("TIVA_COM2", "telnet:stdio");
  environment.Set("TIVA_COM8", "fd:4");
  environment.Set("TIVA_COM3", "nonsense");
  // Ports count from 0 and the variables from 1: port 0 reads TIVA_COM1 and port 7 reads
  // TIVA_COM8.
  EXPECT_EQ(Kind::kSocket, KindOf(OpenSerialPortFromSettings(0, environment).port.get()));
  EXPECT_EQ(Kind::kTelnet, KindOf(OpenSerialPortFromSettings(1, environment).port.get()));
  // Two ways to a null port: TIVA_COM3 holds a value that is no link, and TIVA_COM4 was not set at
  // all.
  EXPECT_EQ(Kind::kNone, KindOf(OpenSerialPortFromSettings(2, environment).port.get()));
  EXPECT_EQ(Kind::kNone, KindOf(OpenSerialPortFromSettings(3, environment).port.get()));
  EXPECT_EQ(Kind::kSocket, KindOf(OpenSerialPortFromSettings(7, environment).port.get()));
}

TEST(OpenSerialPortFromSettings, NamesTheSettingInEveryProblem) {
  FakeEnvironment environment;
  environment.Set("TIVA_COM2", "telnet:lisen:127.0.0.1:2323");
  environment.Set("TIVA_COM3", "/dev/ttyS0");
  environment.Set("TIVA_COM4", "fd:3,latin1");
  environment.Set("TIVA_COM5", "fd:x,utf8");
  struct Case {
    int port;
    const char* problem;
    const char* setting;
  };
  const Case cases[] = {
      {0, "TIVA_COM1 is not set", ""},
      {1,
       "TIVA_COM2=telnet:lisen:127.0.0.1:2323: not a link setting (a device path, fd:N, stdio, telnet:fd:N, "
       "telnet:stdio, bridge:fd:N, bridge:stdio, tcp:HOST:PORT or telnet:listen:HOST:PORT)",
       "TIVA_COM2=telnet:lisen:127.0.0.1:2323"},
      {2, "", "TIVA_COM3=/dev/ttyS0"},
      {3, "TIVA_COM4=fd:3,latin1: the character set after the last comma is not utf8, cp437 or auto", ""},
      {4, "TIVA_COM5=fd:x,utf8: not a descriptor number after fd:", "TIVA_COM5=fd:x,utf8"},
      {0xFFFF, "COM0 is not a port that can be set (TIVA_COM1 .. TIVA_COM8)", ""},
      {8, "COM9 is not a port that can be set (TIVA_COM1 .. TIVA_COM8)", ""},
  };
  for (const Case& c : cases) {
    const OpenedPort opened = OpenSerialPortFromSettings(c.port, environment);
    EXPECT_EQ(c.problem, opened.problem) << c.port;
    EXPECT_EQ(c.setting, opened.setting) << c.port;
  }
}

// The reasons a port that was made still cannot be opened, as the system
// gives them.
TEST(OpenSerialPortFromSettings, InitFailuresSayWhy) {
  const int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listening, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in address is still 0, so the kernel picks a free one. This socket stays open until
  // the loop is done, which keeps that port taken for the telnet:listen case.
  ASSERT_EQ(0, bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, listen(listening, 1));
  socklen_t length = sizeof address;
  ASSERT_EQ(0, getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length));
  // sin_port is in network byte order: without ntohs, port 2323 (0x0913) would read as 4873
  // (0x1309) on a little-endian host.
  const std::string taken_port = std::to_string(ntohs(address.sin_port));
  // A descriptor number that nothing holds open any more.
  const int closed_fd = dup(listening);
  ASSERT_GE(closed_fd, 0);
  close(closed_fd);

  struct Case {
    std::string setting;
    std::string reason;
  };
  // The kernel hands out the lowest free descriptor, so a later open may take the number in
  // closed_fd. The /dev/null case does open one, but its Init closes it when tcgetattr fails, so
  // the number is unused again for the two fd cases. A case that leaves a descriptor open must not
  // come before them.
  const Case cases[] = {
      {"/no/such/tty", "No such file or directory"},
      {"/dev/null", "not a serial device or terminal"},
      {"fd:" + std::to_string(closed_fd), "Bad file descriptor"},
      {"telnet:fd:" + std::to_string(closed_fd), "Bad file descriptor"},
      {"telnet:listen:127.0.0.1:" + taken_port, "Address already in use"},
      // Two dots in a row: no look-up goes out to a name server.
      {"telnet:listen:no..such..host:2323", "Name or service not known"},
  };
  for (const Case& c : cases) {
    FakeEnvironment environment;
    environment.Set("TIVA_COM1", c.setting);
    const OpenedPort opened = OpenSerialPortFromSettings(0, environment);
    ASSERT_NE(nullptr, opened.port) << c.setting;
    EXPECT_EQ("TIVA_COM1=" + c.setting, opened.setting);
    EXPECT_NE(kDriverReady, opened.port->Init()) << c.setting;
    // The wording is that of the C library, except for /dev/null, where the port puts its own
    // words in place of ENOTTY.
    EXPECT_EQ(c.reason, opened.port->FailureReason()) << c.setting;
  }
  close(listening);
}

TEST(OpenSerialPortFromSettings, NoPortOutsideComOneToEight) {
  FakeEnvironment environment;
  // Sets variables outside the range too, so that a null port is not just a missing variable: port
  // -1 would look up TIVA_COM0, port 8 TIVA_COM9 and port 65535 TIVA_COM65536.
  for (int n = 0; n <= 9; ++n) environment.Set("TIVA_COM" + std::to_string(n), "stdio");
  environment.Set("TIVA_COM65536", "stdio");
  for (const int port : {-1, 8, 9, 255, 65535}) {
    EXPECT_EQ(nullptr, OpenSerialPortFromSettings(port, environment).port) << port;
  }
}

TEST(OpenSerialPortFromSettings, AnInheritedSocketWorks) {
  int fds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
  FakeEnvironment environment;
  environment.Set("TIVA_COM2", "fd:" + std::to_string(fds[0]));
  auto port = OpenSerialPortFromSettings(1, environment).port;
  ASSERT_NE(nullptr, port);
  ASSERT_EQ(kDriverReady, port->Init());
  port->Send('!');
  // The read below blocks until a byte comes, so the byte has to be pushed out first.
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
    std::unique_ptr<SerialPort> port = SerialPortFromSetting(c.setting).port;
    ASSERT_NE(nullptr, port) << c.setting;
    std::vector<int> closed;
    // Asked before Init, so the answer can only come from the setting.
    port->AddHandedOverDescriptors(closed);
    EXPECT_EQ(closed, c.fds) << c.setting;
    // The values with nothing to inherit are not opened: Init would act on the test's own standard
    // streams, on a fixed TCP port or on a device the host may not have.
    if (c.fds.empty()) continue;
    ASSERT_EQ(kDriverReady, port->Init());
    std::vector<int> open;
    port->AddHandedOverDescriptors(open);
    EXPECT_EQ(open, c.fds) << c.setting << " open: the door's own copy is not among them";
    // Both handed-over cases are opened on the same fds[0], so Deinit has to leave that descriptor
    // open or the second Init would fail.
    port->Deinit();
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace tiva

namespace tiva {
namespace {

TEST(PortSettingProblem, LooksAtASettingWithoutOpeningIt) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const std::string socket_fd = "fd:" + std::to_string(pair[0]);
  const struct {
    std::string setting;
    std::string problem;
  } cases[] = {
      {socket_fd, ""},
      {"telnet:" + socket_fd + ",utf8", ""},
      {"bridge:" + socket_fd, ""},
      {"tcp:127.0.0.1:1", ""},  // nothing listens there: not asked
      {"telnet:listen:[::1]:2323", ""},
      {"fd:999", "descriptor 999 is not open"},
      {"fd:x", "not a descriptor number after fd:"},
      {"tcp:127.0.0.1", "no port after the host (tcp:HOST:PORT)"},
      {"telnet:listen:host:0", "not a port number (1-65535) after the host"},
      {"/dev/quibo-no-such-tty", "No such file or directory"},
      {socket_fd + ",latin1", "the character set after the last comma is not utf8, cp437 or auto"},
      {"bridge:tcp:1.2.3.4:5", kForms},
      {"COM1", kForms},
  };
  for (const auto& c : cases) EXPECT_EQ(PortSettingProblem(c.setting), c.problem) << c.setting;
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
}  // namespace tiva
