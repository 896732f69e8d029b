/*
 * Runs TermiosSerialPort over a real pseudo-terminal pair, made anew for each PtyLine test. What
 * the port sends is held until Push, Deinit or a full buffer lets it out to MasterRead; what
 * MasterWrite sends in shows in Status before Receive takes it. Closing the master is how a test
 * hangs up. The last test has no pair, as its paths are meant to fail.
 */
#include "platform/serial_port_termios.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

namespace tiva {
namespace {

// A pseudo-terminal standing in for the serial line: the door opens the
// slave by its path, the test plays the modem on the master.
struct PtyLine : ::testing::Test {
  int master = -1;
  std::string path;

  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, grantpt(master));
    // The slave cannot be opened until this has run.
    ASSERT_EQ(0, unlockpt(master));
    path = ptsname(master);
    // The test's own end never blocks.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override { CloseMaster(); }
  // Leaves -1 behind, so TearDown does not close the number again after a test that has hung up
  // itself.
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  std::string MasterRead() const {
    std::string got;
    pollfd p{master, POLLIN, 0};
    // Ends after 200 ms of silence, so an empty result means that nothing came within that time.
    while (poll(&p, 1, 200) == 1 && (p.revents & POLLIN)) {
      char buffer[256];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  void MasterWrite(std::string_view bytes) const {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master, bytes.data(), bytes.size()));
  }
};

// The byte arrives through the pty's buffers; give it a moment.
bool WaitReceiveReady(TermiosSerialPort& port) {
  for (int i = 0; i < 200; ++i) {
    if ((port.Status() & kStatusReceiveReady) != 0) return true;
    // Status looks at the line at most once a millisecond, so asking sooner gains nothing.
    usleep(1000);
  }
  return false;
}

TEST_F(PtyLine, OpensTheLineRaw) {
  TermiosSerialPort port(path);
  ASSERT_EQ(kDriverReady, port.Init());
  // The settings belong to the terminal, not to one open of it, so a second descriptor sees what
  // Init set and, after Deinit, what was restored.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  termios line{};
  ASSERT_EQ(0, tcgetattr(fd, &line));
  EXPECT_EQ(0u, line.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(0u, line.c_iflag & (ICRNL | IXON));
  EXPECT_EQ(0u, line.c_oflag & OPOST);
  EXPECT_EQ(0u, line.c_cflag & (CLOCAL | HUPCL | PARENB));
  EXPECT_EQ(static_cast<tcflag_t>(CS8), line.c_cflag & CSIZE);

  port.Deinit();
  ASSERT_EQ(0, tcgetattr(fd, &line));
  EXPECT_NE(0u, line.c_lflag & ICANON) << "the line is left as it was found";
  close(fd);
}

TEST_F(PtyLine, BytesPassUnchangedBothWays) {
  TermiosSerialPort port(path);
  ASSERT_EQ(kDriverReady, port.Init());
  // With output processing left on, \n could arrive as \r\n.
  for (const char ch : std::string_view("\r\n\xff\x03")) port.Send(static_cast<std::uint8_t>(ch));
  port.Push();
  EXPECT_EQ("\r\n\xff\x03", MasterRead());

  // On the way in, ICRNL would turn \r into \n, and ISTRIP would cut 0xff to 0x7f.
  MasterWrite("\r\xff");
  ASSERT_TRUE(WaitReceiveReady(port));
  EXPECT_EQ('\r', port.Receive());
  ASSERT_TRUE(WaitReceiveReady(port));
  EXPECT_EQ(0xff, port.Receive());
  EXPECT_EQ(0, port.Status() & kStatusReceiveReady);
  EXPECT_EQ(0, port.Receive());
}

TEST_F(PtyLine, CarrierIsTheOtherSideBeingOpen) {
  TermiosSerialPort port(path);
  ASSERT_EQ(kDriverReady, port.Init());
  EXPECT_NE(0, port.Status() & kStatusCarrier);
  EXPECT_NE(0, port.Status() & kStatusTransmitEmpty);
  std::vector<int> fds;
  port.AddWakeDescriptors(fds);
  EXPECT_EQ(1u, fds.size());

  CloseMaster();
  EXPECT_EQ(0, port.Status() & kStatusCarrier);
  fds.clear();
  port.AddWakeDescriptors(fds);
  // A hung-up descriptor would wake a wait at once, so none is offered.
  EXPECT_TRUE(fds.empty());
}

TEST_F(PtyLine, LoweringDtrWithoutModemLinesEndsTheLink) {
  TermiosSerialPort port(path);
  ASSERT_EQ(kDriverReady, port.Init());
  // A pty refuses both changes, but only the failed lowering marks the link lost.
  port.SetDtr(true);
  EXPECT_NE(0, port.Status() & kStatusCarrier);
  port.SetDtr(false);
  EXPECT_EQ(0, port.Status() & kStatusCarrier);
}

TEST_F(PtyLine, SendGivesUpWhenTheLineStopsTakingBytes) {
  constexpr int kBoundMs = 100;
  TermiosSerialPort port(path, kBoundMs);
  ASSERT_EQ(kDriverReady, port.Init());
  const auto start = std::chrono::steady_clock::now();
  int sent = 0;
  // Nobody reads the master, so the buffers fill until a Send has waited kBoundMs in vain and the
  // link counts as lost. The cap of 4000000 ends the loop if that never happens.
  while ((port.Status() & kStatusCarrier) != 0 && sent < 4000000) {
    port.Send('x');
    ++sent;
  }
  EXPECT_EQ(0, port.Status() & kStatusCarrier) << sent;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(PtyLine, HoldsBytesUntilPushedAndPurgeDiscardsThem) {
  TermiosSerialPort port(path);
  ASSERT_EQ(kDriverReady, port.Init());
  port.Send('a');
  EXPECT_EQ(0, port.Status() & kStatusTransmitEmpty);
  EXPECT_EQ("", MasterRead());
  port.Push();
  EXPECT_EQ("a", MasterRead());
  port.Send('b');
  port.PurgeOutput();
  port.Push();
  EXPECT_EQ("", MasterRead());
  port.Send('c');
  port.Deinit();
  EXPECT_EQ("c", MasterRead()) << "closing sends what is held";
}

TEST_F(PtyLine, PurgeAndBreakAreHarmlessOnAPty) {
  TermiosSerialPort port(path);
  ASSERT_EQ(kDriverReady, port.Init());
  port.PurgeOutput();
  port.SetBreak(true);
  port.SetBreak(false);
  EXPECT_NE(0, port.Status() & kStatusCarrier);
}

TEST(TermiosSerialPort, InitFailsForAMissingPathOrANonTerminal) {
  for (const char* path : {"/nonexistent/ttyS9", "/dev/null"}) {
    TermiosSerialPort port(path);
    EXPECT_NE(kDriverReady, port.Init()) << path;
    // A failed Init leaves the port detached: Status is 0, and Send and Receive can still be
    // called.
    EXPECT_EQ(0, port.Status()) << path;
    port.Send('x');
    EXPECT_EQ(0, port.Receive()) << path;
  }
}

}  // namespace
}  // namespace tiva
