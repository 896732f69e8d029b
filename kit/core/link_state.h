// link_state.h — what the kit keeps about the caller's link: which port,
// the open port itself, and whether output to the caller is switched off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/serial_port.h"

namespace tiva {

inline constexpr std::uint16_t kNoComPort = 255;

struct LinkState {
  std::uint16_t ComPort = kNoComPort;
  std::unique_ptr<SerialPort> Port;  // open while ComPort names a port
  bool RemoteOff = false;            // nothing goes to the caller while set
  // Called with each character instead of sending it; empty means none.
  std::function<void(std::uint8_t ch)> SendHook;
};

}  // namespace tiva
