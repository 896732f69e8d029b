#include "platform/charset_link.h"

#include <algorithm>

#include "platform/cp437.h"

namespace tiva {

namespace {

// Link bytes taken per status check at most, as on the Telnet layer: a
// flood of broken text is worked off over several checks.
constexpr int kDecodeLimit = 64;

// Back to column 1 (from the right edge the cursor could not move on), a
// cursor position request, a light shade (U+2591: one column wide in every
// locale, three characters on a CP437 terminal), and the request again.
constexpr std::string_view kQuestion = "\r\x1b[6n\xE2\x96\x91\x1b[6n";
constexpr std::size_t kAnswerCount = 2;
// The most a terminal that ignores the requests shows of the question.
constexpr int kQuestionWidth = 13;
constexpr int kShadeWidthInCp437 = 3;

char ToCp437(char32_t code) {
  if (code < 0x80) return static_cast<char>(code);
  return static_cast<char>(UnicodeToCp437(code).value_or('?'));
}

// How many cells the question has left on the screen, from its answers.
int QuestionTraceWidth(const std::vector<CursorPosition>& answers) {
  if (answers.size() < kAnswerCount) return kQuestionWidth;
  if (answers[1].row != answers[0].row) return kShadeWidthInCp437;
  return std::clamp(answers[1].column - answers[0].column, 0, kShadeWidthInCp437);
}

bool MovedOneColumn(const std::vector<CursorPosition>& answers) {
  return answers.size() >= kAnswerCount && answers[1].row == answers[0].row &&
         answers[1].column == answers[0].column + 1;
}

}  // namespace

CharsetLink::CharsetLink(std::unique_ptr<SerialPort> link, CallerCharset charset, AnswerWait wait)
    : link_(std::move(link)), charset_(charset), wait_(std::move(wait)), utf8_(charset == CallerCharset::kUtf8) {}

std::uint16_t CharsetLink::Init() {
  const std::uint16_t result = link_->Init();
  // Asked once: after a program run the terminal is the same one.
  if (result == kDriverReady && charset_ == CallerCharset::kAuto && !asked_) {
    asked_ = true;
    AskTerminal();
  }
  return result;
}

void CharsetLink::Deinit() {
  link_->Deinit();
  // Keys not taken go, as on the Telnet layer; a character or an answer
  // under way goes on after the next Init, which re-attaches to the same
  // stream.
  ready_.clear();
}

std::uint16_t CharsetLink::Status() {
  std::uint16_t status = link_->Status();
  if (late_answers_ > 0 && Now() >= late_until_) EndLateAnswers();
  // As on the Telnet layer: reading goes on only while nothing translated
  // is waiting, so the rest stays where waits can see it.
  for (int i = 0; i < kDecodeLimit && ready_.empty() && (status & kStatusReceiveReady) != 0; ++i) {
    Take(link_->Receive());
    if (!ready_.empty()) break;
    status = link_->Status();
  }
  status &= static_cast<std::uint16_t>(~kStatusReceiveReady);
  if (!ready_.empty()) status |= kStatusReceiveReady;
  return status;
}

void CharsetLink::Send(std::uint8_t ch) {
  if (!utf8_ || ch < 0x80) {
    link_->Send(ch);
    return;
  }
  encoded_.clear();
  AppendUtf8Code(encoded_, Cp437TextToUnicode(ch));
  SendBytes(encoded_);
}

void CharsetLink::SendBlock(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    std::size_t plain = utf8_ ? 0 : bytes.size();
    while (plain < bytes.size() && bytes[plain] < 0x80) ++plain;
    if (plain == 0) {
      Send(bytes.front());
      bytes = bytes.subspan(1);
      continue;
    }
    link_->SendBlock(bytes.first(plain));
    bytes = bytes.subspan(plain);
  }
}

std::uint8_t CharsetLink::Receive() {
  if (ready_.empty()) (void)Status();
  if (ready_.empty()) return 0;
  const auto ch = static_cast<std::uint8_t>(ready_.front());
  ready_.erase(0, 1);
  return ch;
}

void CharsetLink::AddWakeDescriptors(std::vector<int>& fds) {
  if (ready_.empty()) link_->AddWakeDescriptors(fds);
}

void CharsetLink::AskTerminal() {
  SendBytes(kQuestion);
  link_->Push();
  std::string typed;
  std::vector<CursorPosition> answers;
  const std::int64_t deadline = Now() + kAnswerWaitMs;
  std::vector<int> fds;
  for (;;) {
    ReadAnswers(typed, answers);
    if (answers.size() >= kAnswerCount || StopWaiting(link_->Status())) break;
    const std::int64_t left = deadline - Now();
    if (left <= 0) break;
    fds.clear();
    link_->AddWakeDescriptors(fds);
    wait_.waiter->WaitForInput(fds, static_cast<int>(left));
  }
  utf8_ = MovedOneColumn(answers);
  std::string blank = "\r";
  blank.append(static_cast<std::size_t>(QuestionTraceWidth(answers)), ' ');
  blank += '\r';
  SendBytes(blank);
  link_->Push();
  if (answers.size() < kAnswerCount && wait_.clock != nullptr) {
    late_answers_ = kAnswerCount - answers.size();
    late_until_ = Now() + kLateAnswerMs;
  }
  for (const char ch : typed) Decode(static_cast<std::uint8_t>(ch));
}

void CharsetLink::ReadAnswers(std::string& typed, std::vector<CursorPosition>& answers) {
  // Nothing is read past the last answer: what follows is keys, and keys
  // left on the link still wake the door's waits.
  while (answers.size() < kAnswerCount && (link_->Status() & kStatusReceiveReady) != 0) {
    answers_.Feed(link_->Receive(), typed, answers);
  }
}

bool CharsetLink::StopWaiting(std::uint16_t status) const {
  if (wait_.waiter == nullptr || wait_.clock == nullptr) return true;
  if ((status & kStatusCarrier) == 0) return true;
  return wait_.stop && wait_.stop();
}

void CharsetLink::SendBytes(std::string_view bytes) {
  for (const char byte : bytes) link_->Send(static_cast<std::uint8_t>(byte));
}

void CharsetLink::Take(std::uint8_t byte) {
  if (late_answers_ == 0) {
    Decode(byte);
    return;
  }
  std::string passed;
  std::vector<CursorPosition> answers;
  answers_.Feed(byte, passed, answers);
  late_answers_ -= std::min(late_answers_, answers.size());
  for (const char ch : passed) Decode(static_cast<std::uint8_t>(ch));
  if (late_answers_ == 0) EndLateAnswers();
}

void CharsetLink::Decode(std::uint8_t byte) {
  if (!utf8_) {
    ready_ += static_cast<char>(byte);
    return;
  }
  decoded_.clear();
  decoder_.Feed(byte, decoded_);
  for (const char32_t code : decoded_) ready_ += ToCp437(code);
}

void CharsetLink::EndLateAnswers() {
  late_answers_ = 0;
  std::string held;
  answers_.Flush(held);
  for (const char ch : held) Decode(static_cast<std::uint8_t>(ch));
}

std::int64_t CharsetLink::Now() const { return wait_.clock == nullptr ? 0 : wait_.clock->MonotonicMilliseconds(); }

std::unique_ptr<SerialPort> WithCallerCharset(std::unique_ptr<SerialPort> link, CallerCharset charset,
                                              AnswerWait wait) {
  if (!link || charset == CallerCharset::kCp437) return link;
  return std::make_unique<CharsetLink>(std::move(link), charset, std::move(wait));
}

}  // namespace tiva
