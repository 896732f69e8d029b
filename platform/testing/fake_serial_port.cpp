/*
 * Plays the caller's link from public fields: the ones a test sets decide what the port answers,
 * while the line-control calls store their state there and log themselves in `calls`.
 */
#include "platform/testing/fake_serial_port.h"

namespace tiva {

std::uint16_t FakeSerialPort::Init() {
  calls.emplace_back("Init");
  open = init_result == kDriverReady;
  return init_result;
}

void FakeSerialPort::Deinit() {
  calls.emplace_back("Deinit");
  open = false;
}

std::uint16_t FakeSerialPort::Status() {
  std::uint16_t status = 0;
  if (carrier) status |= kStatusCarrier;
  if (!incoming.empty()) status |= kStatusReceiveReady;
  if (transmit_empty) status |= kStatusTransmitEmpty;
  return status;
}

std::uint8_t FakeSerialPort::Receive() {
  if (incoming.empty()) return 0;
  const auto ch = static_cast<std::uint8_t>(incoming.front());
  incoming.erase(0, 1);
  return ch;
}

void FakeSerialPort::SetDtr(bool raise) {
  calls.emplace_back(raise ? "SetDtr(1)" : "SetDtr(0)");
  dtr = raise;
}

// Leaves a log entry and nothing else: `sent` and `unpushed` keep their bytes, so a test still
// sees what went out before the purge.
void FakeSerialPort::PurgeOutput() { calls.emplace_back("PurgeOutput"); }

void FakeSerialPort::SetBreak(bool on) {
  calls.emplace_back(on ? "SetBreak(1)" : "SetBreak(0)");
  break_on = on;
}

}  // namespace tiva
