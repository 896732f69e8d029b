#include "platform/socket_link.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/output_queue_bound.h"

namespace tiva {
namespace {

// A connection as a BBS hands it over: `door` is the descriptor the door
// is given, `peer` the caller's end.
struct Connection {
  int door = -1;
  int peer = -1;
  Connection() {
    int fds[2];
    EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
    door = fds[0];
    peer = fds[1];
  }
  ~Connection() {
    if (door >= 0) close(door);
    ClosePeer();
  }
  void ClosePeer() {
    if (peer >= 0) close(peer);
    peer = -1;
  }
  void PeerWrite(std::string_view bytes) const {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(peer, bytes.data(), bytes.size()));
  }
  // Everything the peer can read now, without waiting.
  std::string PeerRead() const {
    std::string got;
    char buffer[256];
    for (;;) {
      const ssize_t n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) return got;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // True when the peer sees the end of the connection.
  bool PeerSeesEnd() const {
    pollfd p{peer, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) return false;
    char byte;
    return recv(peer, &byte, 1, MSG_DONTWAIT) == 0;
  }
};

std::uint8_t Byte(char c) { return static_cast<std::uint8_t>(c); }

// What the kit does before every sleep; the next status looks afresh.
void WaitAsTheKitDoes(SocketLink& link) {
  std::vector<int> fds;
  link.AddWakeDescriptors(fds);
}

// Transmit-empty as the kit sees it after its next wait.
void ExpectFreshTransmitEmpty(SocketLink& link) {
  WaitAsTheKitDoes(link);
  EXPECT_NE(0, link.Status() & kStatusTransmitEmpty);
}

TEST(SocketLink, SendsAndReceivesOnTheConnection) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  EXPECT_EQ(kStatusCarrier | kStatusTransmitEmpty, link.Status());
  for (const char ch : std::string_view("hi\xff")) link.Send(Byte(ch));
  link.Push();
  EXPECT_EQ("hi\xff", c.PeerRead());
  ExpectFreshTransmitEmpty(link);

  c.PeerWrite("ab");
  WaitAsTheKitDoes(link);
  EXPECT_NE(0, link.Status() & kStatusReceiveReady);
  EXPECT_EQ('a', link.Receive());
  EXPECT_NE(0, link.Status() & kStatusReceiveReady);
  EXPECT_EQ('b', link.Receive());
  EXPECT_EQ(0, link.Status() & kStatusReceiveReady);
  EXPECT_EQ(0, link.Receive());  // nothing waiting: no wait either
}

TEST(SocketLink, CountsHeldAndUnreadOutputAsNotYetSent) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  link.Send('x');
  EXPECT_EQ(0, link.Status() & kStatusTransmitEmpty) << "held by the link";
  link.Push();
  WaitAsTheKitDoes(link);
  EXPECT_EQ(0, link.Status() & kStatusTransmitEmpty) << "in the kernel, unread";
  EXPECT_EQ("x", c.PeerRead());
  ExpectFreshTransmitEmpty(link);
}

TEST(SocketLink, APushMakesTheNextStatusLookAtTheQueueAfresh) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  ASSERT_NE(0, link.Status() & kStatusTransmitEmpty);
  link.Send('x');
  link.Push();
  ASSERT_EQ("x", c.PeerRead());
  // Right after the push, with no wait between: a status kept from
  // before it would still say the byte is under way.
  EXPECT_NE(0, link.Status() & kStatusTransmitEmpty);
  // A push of nothing after output went says so too.
  link.Send('y');
  link.Push();
  (void)link.Status();
  ASSERT_EQ("y", c.PeerRead());
  link.Push();
  EXPECT_NE(0, link.Status() & kStatusTransmitEmpty);
}

TEST(SocketLink, HoldsBytesUntilPushedOrFull) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  const std::string text = "hello";
  for (const char ch : text) link.Send(Byte(ch));
  EXPECT_EQ("", c.PeerRead());
  link.Push();
  EXPECT_EQ(text, c.PeerRead());

  // A full buffer (as much as the queue's bound, a few KB at the start)
  // goes out by itself when the next byte comes.
  std::string block;
  for (std::size_t i = 0; i <= OutputQueueBound::kStart; ++i) block += static_cast<char>('a' + i % 26);
  for (const char ch : block) link.Send(Byte(ch));
  EXPECT_EQ(block.substr(0, OutputQueueBound::kStart), c.PeerRead());
  link.Push();
  EXPECT_EQ(block.substr(OutputQueueBound::kStart), c.PeerRead());
}

TEST(SocketLink, BlocksArriveWholeAndInOrderWhateverTheirSize) {
  Connection c;
  std::string got;
  std::thread caller([&c, &got] {
    char buffer[4096];
    for (ssize_t n = 0; (n = read(c.peer, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  });
  std::string expected;
  {
    SocketLink link(c.door, c.door);
    ASSERT_EQ(kDriverReady, link.Init());
    for (const std::size_t size : {0u, 1u, 100u, 4095u, 4096u, 4097u, 20000u}) {
      std::string block;
      for (std::size_t i = 0; i < size; ++i) block += static_cast<char>('a' + (expected.size() + i) % 26);
      expected += block + ".";
      link.SendBlock(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
      link.Send('.');
    }
    link.Deinit();
  }
  close(c.door);
  c.door = -1;
  caller.join();
  EXPECT_EQ(expected.size(), got.size());
  EXPECT_TRUE(expected == got);
}

// A caller that has read each piece before the next one is ready gets
// larger ones: the link then holds more before it writes. The rounds give
// a loaded machine more than one chance to read within the moment it takes.
TEST(SocketLink, PiecesGrowWhileTheCallerTakesEachAtOnce) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  const auto send = [&link](std::size_t size) {
    const std::string block(size, 'x');
    link.SendBlock(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
  };
  for (int round = 0; round < 8; ++round) {
    send(OutputQueueBound::kStart);
    link.Push();
    EXPECT_EQ(OutputQueueBound::kStart, c.PeerRead().size());
  }
  // More than the starting bound, not pushed: a bound that grew holds it.
  send(OutputQueueBound::kStart + 100);
  EXPECT_EQ(0u, c.PeerRead().size());
  link.Push();
  EXPECT_EQ(OutputQueueBound::kStart + 100, c.PeerRead().size());
}

TEST(SocketLink, PurgeDiscardsWhatIsHeld) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  link.Send('a');
  link.Push();
  link.Send('b');
  link.PurgeOutput();
  EXPECT_NE(0, link.Status() & kStatusCarrier);
  link.Push();
  link.Deinit();
  EXPECT_EQ("a", c.PeerRead()) << "what the kernel had still goes";
}

TEST(SocketLink, APurgeLeavesNoMoreThanTheQueueBoundToArrive) {
  Connection c;
  // The caller takes 256 bytes every 2 ms, about 128 KB a second.
  constexpr std::size_t kPiece = 256;
  std::atomic<std::size_t> received{0};
  std::thread caller([&c, &received] {
    char piece[kPiece];
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const ssize_t n = read(c.peer, piece, sizeof piece);
      if (n <= 0) return;
      received += static_cast<std::size_t>(n);
    }
  });
  {
    SocketLink link(c.door, c.door);
    ASSERT_EQ(kDriverReady, link.Init());
    for (int i = 0; i < 20000; ++i) link.Send('x');
    link.PurgeOutput();
    const std::size_t at_purge = received;
    link.Deinit();
    close(c.door);
    c.door = -1;
    caller.join();
    // What the system had taken still arrives (and the piece being read
    // when the purge came); nothing more.
    EXPECT_LE(received - at_purge, OutputQueueBound::kMax + kPiece);
    EXPECT_GT(at_purge, 0u);
  }
}

TEST(SocketLink, APushSoonAfterAQuietSpellSendsAtOnce) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  link.Send('a');
  link.PushSoon();
  EXPECT_EQ("a", c.PeerRead());
  link.Send('b');
  link.PushSoon();
  link.Push();
  EXPECT_EQ("b", c.PeerRead());
}

TEST(SocketLink, AStatementEndOfferedTwiceLosesNothingAndSendsNothingTwice) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  link.Send('a');
  link.PushSoon();
  ASSERT_EQ("a", c.PeerRead());
  // Bytes went out a moment ago: these join the next ones, and asking once
  // more with nothing new changes nothing.
  link.Send('b');
  link.PushSoon();
  link.PushSoon();
  link.Send('c');
  link.Push();
  EXPECT_EQ("bc", c.PeerRead());
}

TEST(SocketLink, ALookIsDueOnlyWhenSomethingMayHaveChanged) {
  Connection c;
  SocketLink link(c.door, c.door);
  EXPECT_FALSE(link.LookDue()) << "nothing attached: nothing to look at";
  ASSERT_EQ(kDriverReady, link.Init());
  EXPECT_TRUE(link.LookDue()) << "never looked at";
  (void)link.Status();
  EXPECT_FALSE(link.LookDue());
  // What goes out may be answered: after a piece of output, a look is due.
  const std::string piece(StatusPacer::kBytesPerLook, 'x');
  link.SendBlock(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
  EXPECT_FALSE(link.LookDue()) << "held, not yet sent";
  link.Push();
  EXPECT_TRUE(link.LookDue());
  (void)link.Status();
  EXPECT_FALSE(link.LookDue());
  // A byte that came is seen by the next recheck; once held, a look takes it.
  c.PeerWrite("k");
  WaitAsTheKitDoes(link);
  EXPECT_TRUE(link.LookDue()) << "after a wait";
  ASSERT_NE(0, link.Status() & kStatusReceiveReady);
  EXPECT_TRUE(link.LookDue()) << "a byte is held";
  EXPECT_EQ('k', link.Receive());
  (void)link.Status();
  EXPECT_FALSE(link.LookDue());
}

TEST(SocketLink, HangUpWhileBusyIsSeenWithinAMillisecondOrSo) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  ASSERT_NE(0, link.Status() & kStatusCarrier);
  c.ClosePeer();
  // Status asked for again and again, as before every byte sent, with no
  // wait and nothing written: only the link's own rechecks can see the end.
  const auto start = std::chrono::steady_clock::now();
  while ((link.Status() & kStatusCarrier) != 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(SocketLink, HangUpIsSeenAtOnceAfterAWait) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  ASSERT_NE(0, link.Status() & kStatusCarrier);
  c.ClosePeer();
  WaitAsTheKitDoes(link);
  EXPECT_EQ(0, link.Status() & kStatusCarrier);
}

TEST(SocketLink, PushGivesUpWithinItsBoundWhenThePeerStopsReading) {
  Connection c;
  constexpr int kBoundMs = 100;
  SocketLink link(c.door, c.door, kBoundMs);
  ASSERT_EQ(kDriverReady, link.Init());
  // The peer reads nothing: fill the kernel's queue behind the link's back.
  const std::string filler(4096, 'f');
  while (send(c.door, filler.data(), filler.size(), MSG_DONTWAIT) > 0) {
  }
  link.Send('x');
  const auto start = std::chrono::steady_clock::now();
  link.Push();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(kBoundMs));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(0, link.Status() & kStatusCarrier);
  // Given up: later output returns at once.
  const auto again = std::chrono::steady_clock::now();
  link.Send('y');
  link.Push();
  link.Deinit();
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(kBoundMs / 2));
}

TEST(SocketLink, HangingUpAndClosingSendWhatIsHeldFirst) {
  {
    Connection c;
    SocketLink link(c.door, c.door);
    ASSERT_EQ(kDriverReady, link.Init());
    link.Send('a');
    link.SetDtr(false);
    EXPECT_EQ("a", c.PeerRead());
    EXPECT_TRUE(c.PeerSeesEnd());
  }
  {
    Connection c;
    {
      SocketLink link(c.door, c.door);
      ASSERT_EQ(kDriverReady, link.Init());
      link.Send('b');
    }
    EXPECT_EQ("b", c.PeerRead()) << "destroyed without a Deinit";
  }
}

TEST(SocketLink, PeerClosingDropsCarrierAtOnce) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  c.ClosePeer();
  EXPECT_EQ(0, link.Status() & kStatusCarrier);
  std::vector<int> fds;
  link.AddWakeDescriptors(fds);
  EXPECT_TRUE(fds.empty()) << "a hung-up descriptor would make every wait return at once";
  link.Send('x');  // dropped, no signal, no wait
}

TEST(SocketLink, DataSentBeforeTheHangUpIsStillDelivered) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  c.PeerWrite("qr");
  c.ClosePeer();
  // The hang-up is seen at once, with the input still unread.
  EXPECT_EQ(kStatusReceiveReady, link.Status() & (kStatusCarrier | kStatusReceiveReady));
  EXPECT_EQ('q', link.Receive());
  EXPECT_EQ('r', link.Receive());
  EXPECT_EQ(0, link.Status() & (kStatusCarrier | kStatusReceiveReady));
}

TEST(SocketLink, AHangUpBehindMuchUnreadInputIsSeenAtTheNextLook) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  ASSERT_NE(0, link.Status() & kStatusCarrier);
  // A caller typed far more than the door reads before it next looks.
  c.PeerWrite(std::string(1000, 'k'));
  WaitAsTheKitDoes(link);
  ASSERT_NE(0, link.Status() & kStatusCarrier);
  EXPECT_EQ('k', link.Receive());
  c.ClosePeer();
  WaitAsTheKitDoes(link);
  EXPECT_EQ(0, link.Status() & kStatusCarrier);
}

TEST(SocketLink, LoweringDtrHangsTheConnectionUp) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  link.SetDtr(false);
  EXPECT_EQ(0, link.Status() & kStatusCarrier);
  EXPECT_TRUE(c.PeerSeesEnd());
}

TEST(SocketLink, DeinitLeavesTheHandedOverDescriptorUsable) {
  Connection c;
  const int flags_before = fcntl(c.door, F_GETFL);
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  link.Send('x');
  link.Deinit();
  EXPECT_EQ(flags_before, fcntl(c.door, F_GETFL)) << "the shared description's flags changed";
  ASSERT_EQ(1, write(c.door, "y", 1));
  EXPECT_EQ("xy", c.PeerRead());

  // Reopening attaches to the same connection.
  ASSERT_EQ(kDriverReady, link.Init());
  link.Send('z');
  link.Push();
  EXPECT_EQ("z", c.PeerRead());
  c.PeerWrite("k");
  EXPECT_EQ('k', link.Receive());
}

TEST(SocketLink, ClosedLinkDoesNothing) {
  Connection c;
  SocketLink link(c.door, c.door);
  EXPECT_EQ(0, link.Status());
  link.Send('x');
  EXPECT_EQ(0, link.Receive());
  EXPECT_EQ("", c.PeerRead());
}

TEST(SocketLink, InitFailsOnADescriptorThatIsNotOpen) {
  SocketLink link(1000, 1000);
  EXPECT_NE(kDriverReady, link.Init());
  EXPECT_EQ(0, link.Status());
}

TEST(SocketLink, OffersItsDescriptorOnlyWhileNothingIsHeldBack) {
  Connection c;
  SocketLink link(c.door, c.door);
  ASSERT_EQ(kDriverReady, link.Init());
  std::vector<int> fds;
  link.AddWakeDescriptors(fds);
  ASSERT_EQ(1u, fds.size());
  EXPECT_NE(c.door, fds[0]) << "the link works on its own duplicate";

  c.PeerWrite("ab");
  (void)link.Status();  // holds 'a'; 'b' stays in the kernel
  fds.clear();
  link.AddWakeDescriptors(fds);
  EXPECT_TRUE(fds.empty());
  EXPECT_EQ('a', link.Receive());
  link.AddWakeDescriptors(fds);
  EXPECT_EQ(1u, fds.size());
}

TEST(SocketLink, SendGivesUpWithinItsBoundWhenThePeerStopsReading) {
  Connection c;
  const int small = 4096;
  ASSERT_EQ(0, setsockopt(c.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small));
  constexpr int kBoundMs = 100;
  SocketLink link(c.door, c.door, kBoundMs);
  ASSERT_EQ(kDriverReady, link.Init());
  const auto start = std::chrono::steady_clock::now();
  int sent = 0;
  while ((link.Status() & kStatusCarrier) != 0 && sent < 1000000) {
    link.Send('x');
    ++sent;
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(0, link.Status() & kStatusCarrier) << "still sending after " << sent << " bytes";
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_GE(took, std::chrono::milliseconds(kBoundMs));
  // Given up: later sends return at once.
  const auto again = std::chrono::steady_clock::now();
  link.Send('x');
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(kBoundMs / 2));
}

// Fills the kernel's queue behind the link's back, as a peer that reads
// nothing leaves it.
void FillQueue(int fd) {
  const std::string filler(4096, 'f');
  while (send(fd, filler.data(), filler.size(), MSG_DONTWAIT) > 0) {
  }
}

TEST(SocketLink, WhileOutputWaitsForRoomTheDoorsWaitRunsAboutEachTick) {
  Connection c;
  // A bound this short would give the link up at once: the wait decides.
  SocketLink link(c.door, c.door, 1);
  ASSERT_EQ(kDriverReady, link.Init());
  std::vector<int> stalls;
  link.SetOutputWait([&](int stalled_ms) {
    stalls.push_back(stalled_ms);
    return stalls.size() < 4;
  });
  FillQueue(c.door);
  link.Send('x');
  const auto start = std::chrono::steady_clock::now();
  link.Push();
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(4u, stalls.size());
  EXPECT_GE(stalls[0], 50);
  for (std::size_t i = 1; i < stalls.size(); ++i) EXPECT_GT(stalls[i], stalls[i - 1]) << "counted from the last byte";
  EXPECT_GE(took, std::chrono::milliseconds(200));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(0, link.Status() & kStatusCarrier) << "given up when the wait said so";
}

TEST(SocketLink, OutputWrittenDuringTheWaitNeverWaitsItself) {
  Connection c;
  SocketLink link(c.door, c.door, 60000);
  ASSERT_EQ(kDriverReady, link.Init());
  int waits = 0;
  std::chrono::steady_clock::duration nested_took{};
  link.SetOutputWait([&](int) {
    ++waits;
    // What a sysop's key writes to the caller, and its hang-up.
    const auto start = std::chrono::steady_clock::now();
    const std::string text(3 * 4096, 'n');
    link.SendBlock(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    link.Push();
    link.SetDtr(false);
    nested_took = std::chrono::steady_clock::now() - start;
    return true;
  });
  FillQueue(c.door);
  link.Send('x');
  const auto start = std::chrono::steady_clock::now();
  link.Push();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(1, waits) << "never called again from inside";
  EXPECT_LT(nested_took, std::chrono::milliseconds(50));
  EXPECT_EQ(0, link.Status() & kStatusCarrier);
}

TEST(SocketLink, AnEndingThrownFromTheWaitLeavesTheLinkUsable) {
  Connection c;
  SocketLink link(c.door, c.door, 60000);
  ASSERT_EQ(kDriverReady, link.Init());
  bool throw_now = true;
  int waits = 0;
  link.SetOutputWait([&](int) {
    ++waits;
    if (throw_now) throw 7;
    return false;
  });
  FillQueue(c.door);
  link.Send('x');
  EXPECT_THROW(link.Push(), int);
  throw_now = false;
  // The wait is no longer taken as running: the next one is called again.
  link.Push();
  EXPECT_EQ(2, waits);
}

TEST(SocketLink, ATcpConnectionIsWatchedForADeadPath) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, listen(listener, 1));
  ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
  const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(0, connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address));
  const int door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(door, 0);
  {
    SocketLink link(door, door);
    ASSERT_EQ(kDriverReady, link.Init());
    int keepalive = 0;
    unsigned user_timeout = 0;
    socklen_t size = sizeof keepalive;
    ASSERT_EQ(0, getsockopt(door, SOL_SOCKET, SO_KEEPALIVE, &keepalive, &size));
    size = sizeof user_timeout;
    ASSERT_EQ(0, getsockopt(door, IPPROTO_TCP, TCP_USER_TIMEOUT, &user_timeout, &size));
    EXPECT_EQ(1, keepalive);
    int no_delay = 0;
    size = sizeof no_delay;
    ASSERT_EQ(0, getsockopt(door, IPPROTO_TCP, TCP_NODELAY, &no_delay, &size));
    EXPECT_EQ(1, no_delay);
    EXPECT_GT(user_timeout, 0u);
    EXPECT_LE(user_timeout, 300'000u) << "well within the system's quarter of an hour";
  }
  close(door);
  close(caller);
  close(listener);
  // A local socket has no path to watch.
  Connection c;
  EXPECT_FALSE(WatchTcpConnection(c.door));
}

// Standard input and output as two pipes, as a BBS running the door
// with the caller on its own standard streams would.
struct Pipes {
  int in[2] = {-1, -1};   // the door reads in[0]
  int out[2] = {-1, -1};  // the door writes out[1]
  Pipes() {
    EXPECT_EQ(0, pipe2(in, O_CLOEXEC));
    EXPECT_EQ(0, pipe2(out, O_CLOEXEC));
  }
  ~Pipes() {
    for (int& fd : in) Close(fd);
    for (int& fd : out) Close(fd);
  }
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

TEST(SocketLink, PipesWorkWithoutBlocking) {
  Pipes p;
  SocketLink link(p.in[0], p.out[1]);
  ASSERT_EQ(kDriverReady, link.Init());
  EXPECT_EQ(kStatusCarrier | kStatusTransmitEmpty, link.Status());
  EXPECT_EQ(0, link.Receive());  // an empty blocking pipe does not block
  ASSERT_EQ(2, write(p.in[1], "hi", 2));
  EXPECT_EQ('h', link.Receive());
  EXPECT_EQ('i', link.Receive());
  link.Send('o');
  link.Push();
  char got = 0;
  ASSERT_EQ(1, read(p.out[0], &got, 1));
  EXPECT_EQ('o', got);
}

TEST(SocketLink, PipeInputEndingDropsCarrier) {
  Pipes p;
  SocketLink link(p.in[0], p.out[1]);
  ASSERT_EQ(kDriverReady, link.Init());
  Pipes::Close(p.in[1]);
  EXPECT_EQ(0, link.Status() & kStatusCarrier);
}

TEST(SocketLink, PipeOutputReaderGoingDropsCarrier) {
  Pipes p;
  SocketLink link(p.in[0], p.out[1]);
  ASSERT_EQ(kDriverReady, link.Init());
  Pipes::Close(p.out[0]);
  EXPECT_EQ(0, link.Status() & kStatusCarrier);
}

}  // namespace
}  // namespace tiva
