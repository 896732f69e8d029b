// opened_port.h — what asking for a serial port number gives: the link,
// or the reason there is none.
#pragma once

#include <memory>
#include <string>

#include "platform/serial_port.h"

namespace tiva {

struct OpenedPort {
  std::unique_ptr<SerialPort> port;
  // The setting behind the port as the sysop wrote it ("TIVA_COM1=fd:5"),
  // to name it when Init fails.
  std::string setting;
  // When `port` is null: what is wrong, in one line that names the setting
  // ("TIVA_COM1 is not set").
  std::string problem;
};

}  // namespace tiva
