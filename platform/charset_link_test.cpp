#include "platform/charset_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/serial_port_factory.h"
#include "platform/telnet_codec.h"
#include "platform/telnet_link.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_serial_port.h"

namespace tiva {
namespace {

using namespace std::string_view_literals;

// The caller's terminal at the far end of a fake port. On each wait it
// reads what the door has sent so far, moves its cursor the way it shows
// text, and answers a cursor position request (ESC [ 6 n) `latency_ms`
// after it came, or never. Time passes on the fake clock only: up to the
// next answer or to the end of the wait.
class TerminalPeer : public Waiter {
 public:
  enum class Shows {
    kUtf8,     // one column per character
    kCp437,    // one column per byte
    kWide,     // one column per ASCII byte, two per character beyond
    kNothing,  // knows no requests: never answers
  };

  TerminalPeer(FakeSerialPort& port, FakeClock& clock, Shows shows, int latency_ms = 20)
      : port_(port), clock_(clock), shows_(shows), latency_ms_(latency_ms) {}

  void WaitForInput(std::span<const int>, int timeout_ms) override {
    ++waits;
    Read();
    std::int64_t until = clock_.MonotonicMilliseconds() + timeout_ms;
    if (!answers_.empty() && answers_.front().due < until) until = answers_.front().due;
    clock_.AdvanceMilliseconds(until - clock_.MonotonicMilliseconds());
    Deliver();
  }

  // Answers still on their way arrive now, whenever they were due.
  void DeliverLateAnswers() {
    Read();
    for (const Answer& answer : answers_) port_.incoming += answer.bytes;
    answers_.clear();
  }

  int waits = 0;

 private:
  struct Answer {
    std::int64_t due;
    std::string bytes;
  };

  void Read() {
    for (; read_ < port_.sent.size(); ++read_) Show(static_cast<std::uint8_t>(port_.sent[read_]));
  }

  void Show(std::uint8_t byte) {
    if (!sequence_.empty() || byte == 0x1B) {
      sequence_ += static_cast<char>(byte);
      if (sequence_.size() > 2 && byte >= 0x40 && byte <= 0x7E) EndSequence();
      return;
    }
    if (byte == '\r') {
      column_ = 1;
    } else if (byte >= 0x20) {
      column_ += Width(byte);
    }
  }

  int Width(std::uint8_t byte) const {
    const bool continuation = byte >= 0x80 && byte < 0xC0;
    switch (shows_) {
      case Shows::kCp437:
      case Shows::kNothing:
        return 1;
      case Shows::kUtf8:
        return continuation ? 0 : 1;
      case Shows::kWide:
        return continuation ? 0 : byte < 0x80 ? 1 : 2;
    }
    return 1;
  }

  void EndSequence() {
    if (sequence_ == "\x1b[6n" && shows_ != Shows::kNothing) {
      answers_.push_back(Answer{clock_.MonotonicMilliseconds() + latency_ms_,
                                "\x1b[" + std::to_string(kRow) + ";" + std::to_string(column_) + "R"});
    }
    sequence_.clear();
  }

  void Deliver() {
    while (!answers_.empty() && answers_.front().due <= clock_.MonotonicMilliseconds()) {
      port_.incoming += answers_.front().bytes;
      answers_.erase(answers_.begin());
    }
  }

  static constexpr int kRow = 7;
  FakeSerialPort& port_;
  FakeClock& clock_;
  Shows shows_;
  int latency_ms_;
  std::size_t read_ = 0;
  int column_ = 1;
  std::string sequence_;
  std::vector<Answer> answers_;
};

// Every byte the link reports, taken the way the kit takes them: a status
// check, then one receive while receive-ready is set.
std::string Drain(SerialPort& link) {
  std::string got;
  while ((link.Status() & kStatusReceiveReady) != 0) got += static_cast<char>(link.Receive());
  return got;
}

std::string AllBytes(int from, int to) {
  std::string bytes;
  for (int ch = from; ch <= to; ++ch) bytes += static_cast<char>(ch);
  return bytes;
}

struct CharsetLinkTest : ::testing::Test {
  FakeClock clock;
  FakeSerialPort* port = nullptr;  // owned by the link
  std::unique_ptr<TerminalPeer> peer;
  std::unique_ptr<CharsetLink> link;

  void Make(CallerCharset charset, TerminalPeer::Shows shows = TerminalPeer::Shows::kNothing, int latency_ms = 20) {
    auto fake = std::make_unique<FakeSerialPort>();
    port = fake.get();
    peer = std::make_unique<TerminalPeer>(*port, clock, shows, latency_ms);
    link = std::make_unique<CharsetLink>(std::move(fake), charset, AnswerWait{peer.get(), &clock, nullptr});
  }
  void SendAll(std::string_view bytes) const {
    for (const char ch : bytes) link->Send(static_cast<std::uint8_t>(ch));
  }
  std::string Opened() const {
    EXPECT_EQ(kDriverReady, link->Init());
    return port->sent;
  }
};

TEST_F(CharsetLinkTest, Utf8SendsControlsAndAsciiAsTheyAreAndTheUpperHalfAsItsGlyphs) {
  Make(CallerCharset::kUtf8);
  ASSERT_EQ(kDriverReady, link->Init());
  EXPECT_EQ("", port->sent) << "nothing is asked when the set is given";
  SendAll(AllBytes(0x00, 0x7F));
  EXPECT_EQ(AllBytes(0x00, 0x7F), port->sent);
  for (int ch = 0x80; ch <= 0xFF; ++ch) {
    port->sent.clear();
    link->Send(static_cast<std::uint8_t>(ch));
    std::string expected;
    AppendUtf8Code(expected, Cp437TextToUnicode(static_cast<std::uint8_t>(ch)));
    EXPECT_EQ(expected, port->sent) << ch;
  }
  port->sent.clear();
  SendAll("\x1b[1;33m\xC9\xCD\xBB\r\n\x07");
  EXPECT_EQ("\x1b[1;33m\u2554\u2550\u2557\r\n\x07", port->sent);
}

TEST_F(CharsetLinkTest, ABlockIsTranslatedAsItsBytesOneByOneAndAStatementEndIsNoPush) {
  for (const CallerCharset charset : {CallerCharset::kUtf8, CallerCharset::kCp437}) {
    Make(charset);
    ASSERT_EQ(kDriverReady, link->Init());
    const std::string text = "\x1b[1;33m\xC9\xCD\xBB\r\nplain \xB0\xB1\xB2 text" + AllBytes(0x70, 0x90);
    SendAll(text);
    const std::string one_by_one = port->sent;
    port->sent.clear();
    link->SendBlock(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(one_by_one, port->sent);
    // A statement's end may travel with the next: only the link decides.
    link->PushSoon();
    EXPECT_EQ(1, port->push_soons);
  }
}

TEST_F(CharsetLinkTest, Utf8KeysComeBackAsTheBytesTheirGlyphsHave) {
  Make(CallerCharset::kUtf8);
  ASSERT_EQ(kDriverReady, link->Init());
  port->incoming = AllBytes(0x00, 0x7F);
  EXPECT_EQ(AllBytes(0x00, 0x7F), Drain(*link));
  // What the link sends for each upper-half byte comes back as that byte.
  for (int ch = 0x80; ch <= 0xFF; ++ch) {
    port->sent.clear();
    link->Send(static_cast<std::uint8_t>(ch));
    port->incoming = port->sent;
    EXPECT_EQ(std::string(1, static_cast<char>(ch)), Drain(*link)) << ch;
  }
}

TEST_F(CharsetLinkTest, Utf8KeysOutsideTheCodePageOrBrokenBecomeQuestionMarks) {
  struct Case {
    std::string_view typed;
    std::string_view door_gets;
  };
  const Case cases[] = {
      {"\u20AC", "?"},        // the euro sign: not in CP437
      {"\U0001F600x", "?x"},  // beyond the Basic Multilingual Plane
      {"\u2190", "?"},        // a control code's glyph is not typed
      {"\x80\xBF", "??"},     // continuation bytes alone
      {"\xC3"
       "A",
       "?A"},                     // a sequence cut short
      {"\xFF\xFE", "??"},         // bytes that are never UTF-8
      {"\xE0\x80\x80", "???"},    // an overlong form
      {"\x82\x1b[A", "?\x1b[A"},  // a CP437 key, then an arrow key
      {"\u00E9\u00C7", "\x82\x80"},
  };
  for (const Case& c : cases) {
    Make(CallerCharset::kUtf8);
    ASSERT_EQ(kDriverReady, link->Init());
    port->incoming = c.typed;
    EXPECT_EQ(c.door_gets, Drain(*link)) << testing::PrintToString(std::string(c.typed));
  }
}

TEST_F(CharsetLinkTest, ASequenceSplitBetweenReadsIsOneKey) {
  const std::string_view shade = "\xE2\x96\x91";  // B0h
  for (std::size_t cut = 1; cut < shade.size(); ++cut) {
    Make(CallerCharset::kUtf8);
    ASSERT_EQ(kDriverReady, link->Init());
    port->incoming = shade.substr(0, cut);
    EXPECT_EQ("", Drain(*link)) << cut;
    EXPECT_EQ(0, link->Status() & kStatusReceiveReady) << "half a character is not a key";
    port->incoming = shade.substr(cut);
    EXPECT_EQ("\xB0", Drain(*link)) << cut;
  }
}

TEST_F(CharsetLinkTest, ATranslatedKeyWaitingIsNotHiddenByTheLinksDescriptors) {
  Make(CallerCharset::kUtf8);
  port->wake_fds = {7};
  ASSERT_EQ(kDriverReady, link->Init());
  std::vector<int> fds;
  link->AddWakeDescriptors(fds);
  EXPECT_EQ(std::vector<int>{7}, fds);
  port->incoming = "ab";
  ASSERT_NE(0, link->Status() & kStatusReceiveReady);
  EXPECT_EQ("b", port->incoming) << "one key is read ahead at most";
  fds.clear();
  link->AddWakeDescriptors(fds);
  EXPECT_TRUE(fds.empty()) << "a key is waiting: no sleep";
}

TEST(CharsetLinkOnARealLinkTest, ALinkThatCannotOpenStillSaysWhy) {
  OpenedPort opened = SerialPortFromSetting("fd:987654");
  ASSERT_NE(opened.port, nullptr);
  CharsetLink link(std::move(opened.port), CallerCharset::kUtf8, AnswerWait{});
  EXPECT_NE(link.Init(), kDriverReady);
  EXPECT_NE(link.FailureReason().find("Bad file descriptor"), std::string::npos) << link.FailureReason();
}

TEST_F(CharsetLinkTest, AProgramRunMeanwhileStillInheritsTheHandedOverConnection) {
  Make(CallerCharset::kUtf8);
  port->handed_over_fds = {7};
  std::vector<int> fds;
  link->AddHandedOverDescriptors(fds);
  EXPECT_EQ(fds, std::vector<int>{7});
}

TEST_F(CharsetLinkTest, DeinitDropsTheKeyTranslatedButNotTaken) {
  Make(CallerCharset::kUtf8);
  ASSERT_EQ(kDriverReady, link->Init());
  port->incoming = "ab";
  ASSERT_NE(0, link->Status() & kStatusReceiveReady);
  link->Deinit();
  ASSERT_EQ(kDriverReady, link->Init());
  EXPECT_EQ("b", Drain(*link)) << "what the link below holds is its own affair";
}

TEST_F(CharsetLinkTest, ACharacterGoesOnAcrossDeinitAndInit) {
  Make(CallerCharset::kUtf8);
  ASSERT_EQ(kDriverReady, link->Init());
  port->incoming = "\xE2\x96";
  EXPECT_EQ("", Drain(*link));
  link->Deinit();
  ASSERT_EQ(kDriverReady, link->Init());
  port->incoming = "\x91";
  EXPECT_EQ("\xB0", Drain(*link));
}

// The question, the answers the terminal gives, and what is chosen.
TEST_F(CharsetLinkTest, AutoAsksTheTerminalAndChoosesByHowFarTheCursorMoved) {
  struct Case {
    TerminalPeer::Shows shows;
    bool utf8;
    std::string_view blanking;  // sent after the question
  };
  const Case cases[] = {
      {TerminalPeer::Shows::kUtf8, true, "\r \r"},
      {TerminalPeer::Shows::kCp437, false, "\r   \r"},
      {TerminalPeer::Shows::kWide, false, "\r  \r"},
      {TerminalPeer::Shows::kNothing, false, "\r             \r"},
  };
  for (const Case& c : cases) {
    Make(CallerCharset::kAuto, c.shows);
    const std::int64_t start = clock.MonotonicMilliseconds();
    const std::string sent = Opened();
    EXPECT_EQ(std::string("\r\x1b[6n\xE2\x96\x91\x1b[6n") + std::string(c.blanking), sent) << int(c.shows);
    EXPECT_EQ(c.utf8, link->SendsUtf8()) << int(c.shows);
    const std::int64_t waited = clock.MonotonicMilliseconds() - start;
    if (c.shows == TerminalPeer::Shows::kNothing) {
      EXPECT_EQ(kAnswerWaitMs, waited) << "a silent terminal costs the whole wait, no more";
    } else {
      EXPECT_LT(waited, 100) << "an answer ends the wait at once";
    }
    EXPECT_EQ("", Drain(*link)) << "the answers are not keys";
    EXPECT_GE(port->pushes, 2) << "question and blanking go out at once";
  }
}

TEST_F(CharsetLinkTest, AutoChoosesOnlyOnceAndAsksOnlyOnce) {
  Make(CallerCharset::kAuto, TerminalPeer::Shows::kUtf8);
  ASSERT_EQ(kDriverReady, link->Init());
  ASSERT_TRUE(link->SendsUtf8());
  link->Deinit();
  port->sent.clear();
  ASSERT_EQ(kDriverReady, link->Init());
  EXPECT_EQ("", port->sent);
  EXPECT_TRUE(link->SendsUtf8());
}

TEST_F(CharsetLinkTest, AutoAsksNothingWhenTheLinkFails) {
  Make(CallerCharset::kAuto, TerminalPeer::Shows::kUtf8);
  port->init_result = 0;
  EXPECT_EQ(0, link->Init());
  EXPECT_EQ("", port->sent);
  EXPECT_EQ(0, peer->waits);
}

TEST_F(CharsetLinkTest, KeysTypedWhileAskingReachTheDoorInTheChosenSet) {
  Make(CallerCharset::kAuto, TerminalPeer::Shows::kUtf8);
  // Typed before the terminal had the question: a shade and an arrow key.
  port->incoming = "\xE2\x96\x91\x1b[A";
  ASSERT_EQ(kDriverReady, link->Init());
  ASSERT_TRUE(link->SendsUtf8());
  port->incoming += "k";
  EXPECT_EQ("\xB0\x1b[Ak", Drain(*link));
}

TEST_F(CharsetLinkTest, AutoWithCp437PassesEveryByteUnchangedBothWays) {
  Make(CallerCharset::kAuto, TerminalPeer::Shows::kCp437);
  ASSERT_EQ(kDriverReady, link->Init());
  ASSERT_FALSE(link->SendsUtf8());
  port->sent.clear();
  SendAll(AllBytes(0x00, 0xFF));
  EXPECT_EQ(AllBytes(0x00, 0xFF), port->sent);
  port->incoming = AllBytes(0x00, 0xFF);
  EXPECT_EQ(AllBytes(0x00, 0xFF), Drain(*link));
}

TEST_F(CharsetLinkTest, AnswersThatComeTooLateAreStillNotKeys) {
  Make(CallerCharset::kAuto, TerminalPeer::Shows::kUtf8, kAnswerWaitMs + 500);
  ASSERT_EQ(kDriverReady, link->Init());
  EXPECT_FALSE(link->SendsUtf8()) << "no answer in time";
  peer->DeliverLateAnswers();
  port->incoming += "k";
  EXPECT_EQ("k", Drain(*link));
  // Both answers are in: a sequence of that shape is a key again.
  port->incoming = "\x1b[1;2R";
  EXPECT_EQ("\x1b[1;2R", Drain(*link));
}

TEST_F(CharsetLinkTest, LateAnswersAreWaitedForOnlySoLong) {
  Make(CallerCharset::kAuto, TerminalPeer::Shows::kNothing);
  ASSERT_EQ(kDriverReady, link->Init());
  // A lone Escape could begin an answer: it is held, but not for good.
  port->incoming = "\x1b";
  EXPECT_EQ("", Drain(*link));
  clock.AdvanceMilliseconds(kLateAnswerMs);
  EXPECT_EQ("\x1b", Drain(*link));
  port->incoming = "\x1b[5;5R";
  EXPECT_EQ("\x1b[5;5R", Drain(*link));
}

TEST_F(CharsetLinkTest, TheWaitEndsWhenTheCallerHangsUpOrTheHostStops) {
  Make(CallerCharset::kAuto, TerminalPeer::Shows::kNothing);
  port->carrier = false;
  ASSERT_EQ(kDriverReady, link->Init());
  EXPECT_EQ(0, peer->waits);

  auto fake = std::make_unique<FakeSerialPort>();
  port = fake.get();
  peer = std::make_unique<TerminalPeer>(*port, clock, TerminalPeer::Shows::kNothing);
  link = std::make_unique<CharsetLink>(std::move(fake), CallerCharset::kAuto,
                                       AnswerWait{peer.get(), &clock, [] { return true; }});
  ASSERT_EQ(kDriverReady, link->Init());
  EXPECT_EQ(0, peer->waits);
  EXPECT_FALSE(link->SendsUtf8());
}

TEST_F(CharsetLinkTest, WithoutAWaiterAutoTakesOnlyAnswersAlreadyThere) {
  struct Case {
    std::string_view waiting;
    bool utf8;
  };
  const Case cases[] = {{"", false}, {"\x1b[7;1R\x1b[7;2R", true}};
  for (const Case& c : cases) {
    auto fake = std::make_unique<FakeSerialPort>();
    fake->incoming = c.waiting;
    link = std::make_unique<CharsetLink>(std::move(fake), CallerCharset::kAuto, AnswerWait{});
    ASSERT_EQ(kDriverReady, link->Init());
    EXPECT_EQ(c.utf8, link->SendsUtf8()) << c.utf8;
  }
}

// Under the translation lies the Telnet layer: UTF-8 is its data, so a
// command inside a character is still taken out, and 0xFF never needs
// doubling since UTF-8 has no such byte.
TEST(CharsetOverTelnet, TelnetFramingStaysBelowTheTranslation) {
  auto fake = std::make_unique<FakeSerialPort>();
  FakeSerialPort& bytes = *fake;
  FakeClock clock;
  CharsetLink link(std::make_unique<TelnetLink>(std::move(fake)), CallerCharset::kUtf8, AnswerWait{});
  ASSERT_EQ(kDriverReady, link.Init());
  bytes.sent.clear();
  link.Send(0xFF);
  link.Send(0xDB);
  EXPECT_EQ("\xC2\xA0\xE2\x96\x88", bytes.sent);
  // A shade with a no-operation inside, then IAC IAC (the data byte 0xFF,
  // which is not UTF-8).
  bytes.incoming =
      std::string("\xE2") + char(telnet::kIac) + char(241) + "\x96\x91" + char(telnet::kIac) + char(telnet::kIac) + "A";
  EXPECT_EQ("\xB0?A", Drain(link));
}

}  // namespace
}  // namespace tiva
