// link_state.h — what the kit keeps about the caller's link: which port,
// the open port itself, and whether output to the caller is switched off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/serial_port.h"

namespace tiva {

inline constexpr std::uint16_t kNoComPort = 255;

struct LinkState {
  std::uint16_t ComPort = kNoComPort;
  std::unique_ptr<SerialPort> Port;  // open while ComPort names a port
  bool RemoteOff = false;            // nothing goes to the caller while set
  // Called with each character instead of sending it; empty means none.
  std::function<void(std::uint8_t ch)> SendHook;
  // The host setting behind Port ("TIVA_COM1=/dev/ttyS0"), to name it when
  // the port cannot be opened.
  std::string PortSetting;
  // When not empty, the link is this value in TIVA_COMn's form ("fd:5")
  // instead of the port's own setting: a drop file or the command line
  // named the caller's connection. LinkSource says which, for messages.
  std::string LinkSetting;
  std::string LinkSource;
  // A link the door's command line named (--link): it wins over both.
  std::string CommandLineLink;
  // Set once output has had to wait a tick for room, until the output is
  // next seen drained: nobody may be reading.
  bool OutputStalled = false;
  // While the wait for room runs the door's polls.
  bool InOutputWait = false;
  // Output looks left out since the clock was last asked (OutputLookDue).
  std::uint8_t LooksWithoutClock = 0;
};

}  // namespace tiva
