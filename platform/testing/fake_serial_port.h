// fake_serial_port.h — the caller's link for tests: scripted bytes in,
// recorded bytes out, a carrier switch.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/serial_port.h"

namespace tiva {

class FakeSerialPort : public SerialPort {
 public:
  std::uint16_t Init() override;
  std::string FailureReason() const override { return failure_reason; }
  void Deinit() override;
  // Carrier while `carrier`, receive-ready while `incoming` has bytes,
  // transmit-empty while `transmit_empty`.
  std::uint16_t Status() override;
  // Appends to `sent` and `unpushed`, with or without carrier: tests look
  // at the order.
  void Send(std::uint8_t ch) override {
    sent.push_back(static_cast<char>(ch));
    unpushed.push_back(static_cast<char>(ch));
  }
  // Counts the push; nothing is unpushed afterwards.
  void Push() override {
    ++pushes;
    unpushed.clear();
  }
  // Counted as well, then a Push.
  void PushSoon() override {
    ++push_soons;
    Push();
  }
  // Takes the first byte of `incoming`; 0 when it is empty.
  std::uint8_t Receive() override;
  // What `look_due` says: a fake has news at every look unless told not.
  bool LookDue() override { return look_due; }
  void SetDtr(bool raise) override;
  void PurgeOutput() override;
  void SetBreak(bool on) override;
  // Kept in `output_wait` for the test to run.
  void SetOutputWait(OutputWait wait) override { output_wait = std::move(wait); }
  void AddWakeDescriptors(std::vector<int>& fds) override { fds.insert(fds.end(), wake_fds.begin(), wake_fds.end()); }
  void AddHandedOverDescriptors(std::vector<int>& fds) const override {
    fds.insert(fds.end(), handed_over_fds.begin(), handed_over_fds.end());
  }

  std::string sent;      // what the caller received (pushed or only sent)
  std::string unpushed;  // what was sent since the last Push
  int pushes = 0;
  int push_soons = 0;
  std::string incoming;  // what the next reads return
  bool carrier = true;
  bool look_due = true;
  bool transmit_empty = true;
  bool dtr = true;
  bool break_on = false;
  bool open = false;  // between a successful Init and Deinit
  std::uint16_t init_result = kDriverReady;
  std::string failure_reason;  // what FailureReason answers
  std::vector<int> wake_fds;
  std::vector<int> handed_over_fds;
  OutputWait output_wait;
  // Every call but Status, Send, Push and Receive, in order: "Init", "Deinit",
  // "SetDtr(1)", "SetDtr(0)", "PurgeOutput", "SetBreak(1)", "SetBreak(0)".
  std::vector<std::string> calls;
};

}  // namespace tiva
