/*
 * Drives TelnetLink over a socket pair: the link sits on one end through a SocketLink, and the
 * test plays the caller on the other, writing and reading raw Telnet bytes. Input is taken by a
 * wait, then status checks with one receive each; data output reaches the peer only after a push.
 * In full mode Init sends the opening offers, so tests that compare later output read those away
 * first. One table of cases serves both modes: the decoded data is the same, but replies are sent
 * only in full mode.
 */
#include "platform/telnet_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket_link.h"

namespace tiva {
namespace {

using namespace std::string_view_literals;

struct TelnetOverSocket : ::testing::Test {
  int door = -1;
  int peer = -1;
  std::unique_ptr<TelnetLink> link;

  void SetUp() override {
    int fds[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
    door = fds[0];
    peer = fds[1];
    link = std::make_unique<TelnetLink>(std::make_unique<SocketLink>(door, door));
  }
  void TearDown() override {
    // The link goes while its descriptor is still open; the fixture closes both ends itself.
    link.reset();
    close(door);
    close(peer);
  }
  void PeerWrite(std::string_view bytes) const {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(peer, bytes.data(), bytes.size()));
  }
  std::string PeerRead() const {
    std::string got;
    char buffer[256];
    for (;;) {
      // Without waiting, so an empty result means nothing has been sent so far, which is how the
      // tests check for silence.
      const ssize_t n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) return got;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Every data byte the link reports, taken the way the kit takes them:
  // a status check, then one receive while receive-ready is set.
  // What the kit does before it sleeps: the next status looks afresh.
  void Wait() const {
    std::vector<int> fds;
    link->AddWakeDescriptors(fds);
  }
  std::string Drain() {
    // The kit looks for input after a wait.
    Wait();
    // A status check decodes at most 64 raw bytes, so a longer run of bare commands would end this
    // loop early; the longest case below has 15.
    std::string got;
    while ((link->Status() & kStatusReceiveReady) != 0) got += static_cast<char>(link->Receive());
    return got;
  }
};

TEST_F(TelnetOverSocket, InitOffersTheOptionsOnce) {
  ASSERT_EQ(kDriverReady, link->Init());
  EXPECT_EQ("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x03"sv, PeerRead());
  link->Deinit();
  ASSERT_EQ(kDriverReady, link->Init());
  EXPECT_EQ("", PeerRead());
}

struct Case {
  std::string_view from_client;
  std::string_view data;   // what the door receives
  std::string_view reply;  // what the door answers
};

// The cases share one link, so options agreed in one carry into the next. The second gets no reply
// because it only accepts what Init offered, while options 18h and 05h were not offered and are
// refused. CR LF and CR NUL both arrive as a lone CR.
const Case kCases[] = {
    {"hello\r\n", "hello\r", ""},
    {"\xff\xfd\x01\xff\xfb\x00x"sv, "x", ""},
    {"\xff\xfb\x18\xff\xfa\x18\x00xterm\xff\xf0y"sv, "y", "\xff\xfe\x18"},
    {"\xff\xff\r\0"sv, "\xff\r", ""},
    {"\xff\xfd\x05", "", "\xff\xfc\x05"},
};

TEST_F(TelnetOverSocket, StripsCommandsWholeAndByteByByte) {
  ASSERT_EQ(kDriverReady, link->Init());
  (void)PeerRead();
  for (const Case& c : kCases) {
    PeerWrite(c.from_client);
    // Replies are made while Status decodes, so the input is drained before the peer looks for
    // them.
    EXPECT_EQ(c.data, Drain()) << "whole: " << c.from_client;
    EXPECT_EQ(c.reply, PeerRead()) << "whole: " << c.from_client;
  }
  // Now each command is split across status checks, and the codec has to remember a half-read one:
  // the first 0xFF of a pair means nothing until the second arrives.
  for (const Case& c : kCases) {
    std::string data;
    for (const char ch : c.from_client) {
      PeerWrite(std::string(1, ch));
      data += Drain();
    }
    EXPECT_EQ(c.data, data) << "byte by byte: " << c.from_client;
    // Answers were given already above; asking again changes nothing.
    (void)PeerRead();
  }
}

TEST_F(TelnetOverSocket, CommandsAloneNeverLookLikeACharacter) {
  ASSERT_EQ(kDriverReady, link->Init());
  PeerWrite("\xff\xf1\xff\xfd\x03");
  Wait();
  EXPECT_EQ(0, link->Status() & kStatusReceiveReady);
  // With nothing decoded, Receive checks the status once more and returns 0 instead of blocking.
  EXPECT_EQ(0, link->Receive());
}

TEST_F(TelnetOverSocket, DoublesIacOnOutput) {
  ASSERT_EQ(kDriverReady, link->Init());
  (void)PeerRead();
  // The sv suffix matters: looping over a plain literal would send its terminating NUL too.
  for (const char ch : "a\xff"sv) link->Send(static_cast<std::uint8_t>(ch));
  EXPECT_EQ("", PeerRead()) << "data waits for the push";
  link->Push();
  EXPECT_EQ("a\xff\xff", PeerRead());
}

TEST_F(TelnetOverSocket, InputOnlyModeSendsRawAndNeverNegotiates) {
  // The new link is built before the old one is destroyed, so the shared descriptor has to outlive
  // the old link.
  link = std::make_unique<TelnetLink>(std::make_unique<SocketLink>(door, door), TelnetLink::Mode::kInputOnly);
  ASSERT_EQ(kDriverReady, link->Init());
  EXPECT_EQ("", PeerRead()) << "no offers";
  for (const Case& c : kCases) {
    PeerWrite(c.from_client);
    EXPECT_EQ(c.data, Drain()) << c.from_client;
    EXPECT_EQ("", PeerRead()) << "no answer to " << c.from_client;
  }
  for (const char ch : "a\xff"sv) link->Send(static_cast<std::uint8_t>(ch));
  link->Push();
  EXPECT_EQ("a\xff", PeerRead()) << "0xFF goes out once";
  const std::string_view block = "b\xff"sv;
  link->SendBlock(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
  link->Push();
  EXPECT_EQ("b\xff", PeerRead()) << "a block goes out as it is";
}

TEST_F(TelnetOverSocket, ABlockIsEncodedAsByteByByte) {
  ASSERT_EQ(kDriverReady, link->Init());
  (void)PeerRead();
  // The literal is in two pieces because "\xffcd" would be read as one hex escape. The adjacent
  // 0xFFs leave an empty plain run between them, and the last one ends the block.
  const std::string_view block = "ab\xff\xff"
                                 "cd\xff"sv;
  link->SendBlock(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
  link->Push();
  EXPECT_EQ("ab\xff\xff\xff\xff"
            "cd\xff\xff",
            PeerRead());
}

TEST_F(TelnetOverSocket, CarrierAndHangUpAreTheByteLinks) {
  ASSERT_EQ(kDriverReady, link->Init());
  EXPECT_NE(0, link->Status() & kStatusCarrier);
  link->SetDtr(false);
  EXPECT_EQ(0, link->Status() & kStatusCarrier);
}

TEST_F(TelnetOverSocket, OffersNoDescriptorWhileADecodedByteWaits) {
  ASSERT_EQ(kDriverReady, link->Init());
  PeerWrite("ab");
  Wait();
  // This check decodes 'a' and stops, leaving 'b' with the byte link.
  ASSERT_NE(0, link->Status() & kStatusReceiveReady);
  std::vector<int> fds;
  link->AddWakeDescriptors(fds);
  EXPECT_TRUE(fds.empty());
  EXPECT_EQ('a', link->Receive());
  link->AddWakeDescriptors(fds);
  EXPECT_EQ(1u, fds.size());
}

}  // namespace
}  // namespace tiva
