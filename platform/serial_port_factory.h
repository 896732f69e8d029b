// serial_port_factory.h — what each serial port number stands for on this
// host, from the settings TIVA_COM1 .. TIVA_COM8.
#pragma once

#include <memory>
#include <string_view>

#include "platform/charset_link.h"
#include "platform/environment.h"
#include "platform/link_io.h"
#include "platform/serial_port.h"

namespace tiva {

// The link behind one setting value: "/dev/..." (any absolute path: a
// serial device), "fd:N", "stdio", "telnet:fd:N", "telnet:stdio" or
// "telnet:listen:HOST:PORT" (HOST numeric, IPv6 with or without brackets;
// PORT 1-65535). Null for anything else. Nothing is opened yet: Init does
// that.
std::unique_ptr<SerialPort> SerialPortFromSetting(std::string_view setting, int send_bound_ms = kSendBoundMs);

// The link for port `port` (0 = COM1) from TIVA_COM<port + 1>, in the
// caller's character set after a comma (SplitPortSetting; `wait` is what
// "auto" asks the terminal with); null for a port outside COM1..COM8, a
// port without a setting, or an unusable one.
std::unique_ptr<SerialPort> OpenSerialPortFromSettings(int port, const Environment& environment, AnswerWait wait = {});

}  // namespace tiva
