// serial_port_factory.h — what each serial port number stands for on this
// host, from the settings TIVA_COM1 .. TIVA_COM8.
#pragma once

#include <string>
#include <string_view>

#include "platform/charset_link.h"
#include "platform/environment.h"
#include "platform/link_io.h"
#include "platform/listen_link.h"
#include "platform/opened_port.h"

namespace tiva {

// The link behind one setting value: "/dev/..." (any absolute path: a
// serial device), "fd:N", "stdio", "telnet:fd:N", "telnet:stdio" or
// "bridge:fd:N", "bridge:stdio" (Telnet commands dropped from the input
// only), "tcp:HOST:PORT" (connects; raw bytes), "telnet:listen:HOST:PORT" (HOST a name or a numeric address, IPv6 with
// or without brackets; PORT 1-65535; `wait` is what a wait for the caller heeds). For anything else the port is null
// and `problem` says what is wrong with the value (without naming it). Nothing is opened yet: Init does that.
OpenedPort SerialPortFromSetting(std::string_view setting, int send_bound_ms = kSendBoundMs,
                                 const CallerWait& wait = {});

// The link for port `port` (0 = COM1) from TIVA_COM<port + 1>, with the
// setting named, in the caller's character set after a comma
// (SplitPortSetting; `answer` is what "auto" asks the terminal with). Null
// for a port outside COM1..COM8, a port without a setting, or an unusable
// one; `problem` then says which and why, naming the variable and its value
// ("TIVA_COM1 is not set").
// The link behind `value`, a setting in TIVA_COMn's form with its character
// set, named `name` in the setting and problem it reports ("the drop
// file=fd:5").
OpenedPort OpenPortFromSetting(std::string_view name, std::string_view value, const CallerWait& wait = {},
                               AnswerWait answer = {});

// Empty when `value` (in TIVA_COMn's form) names a link the door could
// open; otherwise why not. Nothing is opened, connected or listened on:
// a descriptor is looked at (open, and a socket, terminal or pipe), a
// device path must exist, host and port must be well formed.
std::string PortSettingProblem(std::string_view value);

OpenedPort OpenSerialPortFromSettings(int port, const Environment& environment, const CallerWait& wait = {},
                                      AnswerWait answer = {});

}  // namespace tiva
