// charset_link.h — the caller's link for a terminal that shows UTF-8: the
// door's CP437 bytes go out as UTF-8 and the caller's UTF-8 comes back as
// CP437, or, asked for, whichever of the two the terminal turns out to show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/caller_charset.h"
#include "platform/clock.h"
#include "platform/cursor_report_filter.h"
#include "platform/serial_port.h"
#include "platform/utf8_decoder.h"
#include "platform/waiter.h"

namespace tiva {

// How long the terminal has to answer the question that tells UTF-8 from
// CP437. A terminal on line answers within a round trip; one that stays
// silent costs the caller this much before the first screen.
inline constexpr int kAnswerWaitMs = 1000;
// How long after that a late answer is still taken out of the keys.
inline constexpr int kLateAnswerMs = 5000;

// What the question to the terminal waits with. Without a waiter and a
// clock nothing can be waited for, and the terminal counts as silent.
struct AnswerWait {
  Waiter* waiter = nullptr;
  Clock* clock = nullptr;
  // True ends the wait at once (the host wants the call ended).
  std::function<bool()> stop;
};

// Sits on the link the door's bytes would otherwise go to (above the
// Telnet layer, so Telnet sees the UTF-8 bytes as data). Bytes 00h..7Fh
// pass both ways unchanged: controls, escape sequences and ASCII text.
// Going out, 80h..FFh become the UTF-8 of the glyph CP437 shows for them
// (FFh: a no-break space). Coming in, UTF-8 is decoded; a character CP437
// has becomes its byte, any other, and any byte that is not UTF-8, a "?".
//
// With kAuto the first successful Init asks the terminal: it prints one
// three-byte character between two cursor position requests and takes
// UTF-8 when the cursor moved one column, CP437 when it moved otherwise or
// no answer came within kAnswerWaitMs. The answers never reach the door;
// keys typed meanwhile do, read in the chosen set. The question's traces
// are blanked and the cursor left in column 1 of its row.
class CharsetLink : public SerialPort {
 public:
  CharsetLink(std::unique_ptr<SerialPort> link, CallerCharset charset, AnswerWait wait);

  std::uint16_t Init() override;
  std::string FailureReason() const override { return link_->FailureReason(); }
  void Deinit() override;
  std::uint16_t Status() override;
  void Send(std::uint8_t ch) override;
  // What needs no translation goes to the link as it is, in one piece.
  void SendBlock(std::span<const std::uint8_t> bytes) override;
  void Push() override { link_->Push(); }
  void PushSoon() override { link_->PushSoon(); }
  std::uint8_t Receive() override;
  bool LookDue() override { return !ready_.empty() || link_->LookDue(); }
  void SetDtr(bool raise) override { link_->SetDtr(raise); }
  void PurgeOutput() override { link_->PurgeOutput(); }
  void SetBreak(bool on) override { link_->SetBreak(on); }
  void SetOutputWait(OutputWait wait) override { link_->SetOutputWait(std::move(wait)); }
  void AddWakeDescriptors(std::vector<int>& fds) override;
  void AddHandedOverDescriptors(std::vector<int>& fds) const override { link_->AddHandedOverDescriptors(fds); }

  // Whether the caller gets UTF-8 (with kAuto: what the answer chose).
  bool SendsUtf8() const { return utf8_; }

 private:
  void AskTerminal();
  // Reads what has come, up to the last answer; keys go to `typed`.
  void ReadAnswers(std::string& typed, std::vector<CursorPosition>& answers);
  bool StopWaiting(std::uint16_t status) const;
  void SendBytes(std::string_view bytes);
  // One byte from the link, through the late-answer filter.
  void Take(std::uint8_t byte);
  // One byte of the caller's text, into the door's bytes.
  void Decode(std::uint8_t byte);
  void EndLateAnswers();
  std::int64_t Now() const;

  std::unique_ptr<SerialPort> link_;
  CallerCharset charset_;
  AnswerWait wait_;
  bool utf8_;
  bool asked_ = false;
  Utf8Decoder decoder_;
  std::u32string decoded_;
  std::string ready_;  // the door's bytes not yet taken
  std::string encoded_;
  CursorReportFilter answers_;
  std::size_t late_answers_ = 0;  // answers still to be taken out
  std::int64_t late_until_ = 0;
};

// The link for `charset`: `link` itself for CP437 (not a byte differs),
// else a CharsetLink on it.
std::unique_ptr<SerialPort> WithCallerCharset(std::unique_ptr<SerialPort> link, CallerCharset charset, AnswerWait wait);

}  // namespace tiva
