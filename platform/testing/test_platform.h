// test_platform.h — one of each fake, wired into a ready Platform, so a kit
// test can write `TestPlatform t; DoorState s(t.platform);`.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_files.h"
#include "platform/screen.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_exec.h"
#include "platform/testing/fake_keyboard.h"
#include "platform/testing/fake_serial_port.h"
#include "platform/testing/fake_waiter.h"

namespace tiva {

// Files are real (PosixFiles over `environment`): tests point them at a
// TempDir. Every port number opens a link to the one `serial` fake, unless
// `serial_port_configured` is false (then the port has no setting).
struct TestPlatform {
  TestPlatform();
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  FakeClock clock;
  FakeWaiter waiter{&clock};
  FakeKeyboard keyboard;
  FakeEnvironment environment;
  FakeConsole console;
  FakeSerialPort serial;
  FakeExec exec;
  bool serial_port_configured = true;
  std::vector<int> opened_ports;  // every port number asked for, in order
  bool hangup_requested = false;  // what platform.hangup_requested reports
  std::array<std::uint8_t, kScreenBytes> video{};
  Screen screen{video};
  PosixFiles files{environment};
  Platform platform;
};

}  // namespace tiva
