#include "platform/testing/test_platform.h"

#include <memory>
#include <string>

namespace tiva {

namespace {
// The kit owns the port it opens and may destroy it; the fake behind it
// stays with the test, which keeps looking at it.
class SerialPortView : public SerialPort {
 public:
  explicit SerialPortView(SerialPort& port) : port_(port) {}
  std::uint16_t Init() override { return port_.Init(); }
  std::string FailureReason() const override { return port_.FailureReason(); }
  void Deinit() override { port_.Deinit(); }
  std::uint16_t Status() override { return port_.Status(); }
  void Send(std::uint8_t ch) override { port_.Send(ch); }
  void Push() override { port_.Push(); }
  void PushSoon() override { port_.PushSoon(); }
  std::uint8_t Receive() override { return port_.Receive(); }
  bool LookDue() override { return port_.LookDue(); }
  void SetDtr(bool raise) override { port_.SetDtr(raise); }
  void PurgeOutput() override { port_.PurgeOutput(); }
  void SetBreak(bool on) override { port_.SetBreak(on); }
  void SetOutputWait(OutputWait wait) override { port_.SetOutputWait(std::move(wait)); }
  void AddWakeDescriptors(std::vector<int>& fds) override { port_.AddWakeDescriptors(fds); }
  void AddHandedOverDescriptors(std::vector<int>& fds) const override { port_.AddHandedOverDescriptors(fds); }

 private:
  // Not owned: the fake must outlive each view that refers to it.
  SerialPort& port_;
};
}  // namespace

TestPlatform::TestPlatform() {
  platform.clock = &clock;
  platform.screen = &screen;
  platform.console = &console;
  platform.keyboard = &keyboard;
  platform.files = &files;
  platform.environment = &environment;
  platform.waiter = &waiter;
  platform.exec = &exec;
  // Reads the members through `this` at call time, so a test may flip `serial_port_configured`
  // after construction. Ports count from 0 but the setting names from 1: port 3 is reported as
  // TIVA_COM4.
  platform.open_serial_port = [this](int port) -> OpenedPort {
    opened_ports.push_back(port);
    if (!serial_port_configured) return {nullptr, {}, "TIVA_COM" + std::to_string(port + 1) + " is not set"};
    return {std::make_unique<SerialPortView>(serial), "TIVA_COM" + std::to_string(port + 1) + "=fake", {}};
  };
  platform.hangup_requested = [this] { return hangup_requested; };
}

}  // namespace tiva
