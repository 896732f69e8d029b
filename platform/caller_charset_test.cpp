#include "platform/caller_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/charset_link.h"
#include "platform/serial_port_factory.h"
#include "platform/socket_link.h"
#include "platform/telnet_link.h"
#include "platform/testing/fake_environment.h"

namespace tiva {
namespace {

TEST(SplitPortSetting, NamesTheCharsetAfterTheLastComma) {
  struct Case {
    const char* setting;
    bool usable;
    const char* link;
    CallerCharset charset;
  };
  const Case cases[] = {
      {"fd:3", true, "fd:3", CallerCharset::kCp437},
      {"/dev/ttyS0", true, "/dev/ttyS0", CallerCharset::kCp437},
      {"", true, "", CallerCharset::kCp437},
      {"telnet:fd:3,utf8", true, "telnet:fd:3", CallerCharset::kUtf8},
      {"telnet:listen:[::1]:2323,auto", true, "telnet:listen:[::1]:2323", CallerCharset::kAuto},
      // The door's own listener meets the caller's own client: ask it.
      {"telnet:listen:[::1]:2323", true, "telnet:listen:[::1]:2323", CallerCharset::kAuto},
      {"telnet:listen:127.0.0.1:2323,cp437", true, "telnet:listen:127.0.0.1:2323", CallerCharset::kCp437},
      {"telnet:fd:3", true, "telnet:fd:3", CallerCharset::kCp437},
      {"tcp:127.0.0.1:4000", true, "tcp:127.0.0.1:4000", CallerCharset::kCp437},
      {"stdio,cp437", true, "stdio", CallerCharset::kCp437},
      {"stdio,UTF8", true, "stdio", CallerCharset::kUtf8},
      {"stdio,Auto", true, "stdio", CallerCharset::kAuto},
      {"/dev/x,y,cp437", true, "/dev/x,y", CallerCharset::kCp437},
      {",utf8", true, "", CallerCharset::kUtf8},
      {"stdio,", false, "", CallerCharset::kCp437},
      {"stdio,utf-8", false, "", CallerCharset::kCp437},
      {"stdio,utf8 ", false, "", CallerCharset::kCp437},
      {"stdio, utf8", false, "", CallerCharset::kCp437},
      {"stdio,utf8,", false, "", CallerCharset::kCp437},
      {"/dev/x,y", false, "", CallerCharset::kCp437},
  };
  for (const Case& c : cases) {
    const std::optional<PortSetting> split = SplitPortSetting(c.setting);
    ASSERT_EQ(c.usable, split.has_value()) << '"' << c.setting << '"';
    if (!split) continue;
    EXPECT_EQ(c.link, split->link) << '"' << c.setting << '"';
    EXPECT_EQ(c.charset, split->charset) << '"' << c.setting << '"';
  }
}

enum class Kind { kNone, kBare, kCharset };

// Without the option, or with cp437, the link is the one the setting has
// always given, not a wrapper that might touch a byte.
TEST(OpenSerialPortFromSettings, WrapsTheLinkOnlyForUtf8AndAuto) {
  struct Case {
    const char* setting;
    Kind kind;
  };
  // Only the last word is split off: "fd:3,utf8,cp437" leaves "fd:3,utf8" as the link, which opens
  // nothing. "utf8" without a comma is itself taken for a link.
  const Case cases[] = {
      {"fd:3", Kind::kBare},
      {"fd:3,cp437", Kind::kBare},
      {"fd:3,CP437", Kind::kBare},
      {"telnet:fd:3", Kind::kBare},
      {"telnet:fd:3,cp437", Kind::kBare},
      {"fd:3,utf8", Kind::kCharset},
      {"fd:3,auto", Kind::kCharset},
      {"telnet:stdio,utf8", Kind::kCharset},
      {"fd:3,latin1", Kind::kNone},
      {"fd:x,utf8", Kind::kNone},
      {"utf8", Kind::kNone},
      {"fd:3,utf8,cp437", Kind::kNone},
  };
  for (const Case& c : cases) {
    FakeEnvironment environment;
    environment.Set("TIVA_COM1", c.setting);
    const std::unique_ptr<SerialPort> port = OpenSerialPortFromSettings(0, environment).port;
    Kind kind = Kind::kNone;
    // A cast of a null pointer gives null, so a port that was not opened stays kNone.
    if (dynamic_cast<const CharsetLink*>(port.get()) != nullptr) {
      kind = Kind::kCharset;
    } else if (dynamic_cast<const SocketLink*>(port.get()) != nullptr ||
               dynamic_cast<const TelnetLink*>(port.get()) != nullptr) {
      kind = Kind::kBare;
    }
    EXPECT_EQ(c.kind, kind) << c.setting;
  }
}

}  // namespace
}  // namespace tiva
