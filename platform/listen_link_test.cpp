/*
 * Drives a ListenLink over real loopback sockets, with the test playing the caller as well as the
 * door. Where a caller is to be served, the order is Listen, connect, then Init: the connection
 * already waits in the backlog, so Init finds it at once and one thread can play both sides. Where
 * nobody calls, Init would sleep without a limit, so a second thread ends the wait through a pipe
 * or a signal. Port 0 lets the kernel choose a free port, which LocalPort then reports.
 */
#include "platform/listen_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tiva {
namespace {

// A caller connecting to 127.0.0.1:port; the connection completes in the
// listener's backlog, before the door accepts it.
int Connect(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A refused connection gives -1, which the tests also take as proof that nobody listens at that
  // address and port.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The same to [::1]:port.
int ConnectSix(std::uint16_t port) {
  const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(port);
  address.sin6_addr = in6addr_loopback;
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// Binds to ::1 rather than only creating a socket, because a host can support IPv6 sockets and
// still have no loopback address configured. The port stays 0, so the probe cannot collide with
// one in use.
bool HostHasIpv6Loopback() {
  const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// Waits up to a second, then takes what one recv gives, at most 64 bytes. A timeout, an error and
// a closed connection all give "".
std::string ReadSome(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 1000) != 1) return "";
  char buffer[64];
  const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

TEST(ListenLink, AcceptsOneCallerOnTheGivenAddress) {
  ListenLink link("127.0.0.1", 0);
  ASSERT_TRUE(link.Listen());
  const std::uint16_t port = link.LocalPort();
  ASSERT_NE(0, port);
  const int caller = Connect(port);
  ASSERT_GE(caller, 0);
  ASSERT_EQ(kDriverReady, link.Init());

  link.Send('x');
  link.Push();
  EXPECT_EQ("x", ReadSome(caller));
  ASSERT_EQ(1, write(caller, "k", 1));
  // The byte travels over loopback; give it the moment it needs.
  for (int i = 0; i < 100 && (link.Status() & kStatusReceiveReady) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ('k', link.Receive());

  // Nobody else gets in while the door serves this caller.
  EXPECT_LT(Connect(port), 0);
  close(caller);
}

TEST(ListenLink, ReopeningKeepsTheCallerAndDestroyingHangsUp) {
  auto link = std::make_unique<ListenLink>("127.0.0.1", 0);
  ASSERT_TRUE(link->Listen());
  const int caller = Connect(link->LocalPort());
  ASSERT_GE(caller, 0);
  ASSERT_EQ(kDriverReady, link->Init());
  link->Deinit();
  // A hang-up would make the caller's socket readable too, so 50 ms of silence shows that Deinit
  // left the connection up.
  pollfd p{caller, POLLIN, 0};
  EXPECT_EQ(0, poll(&p, 1, 50)) << "closing the port ended the call";
  // No second caller connects here: the link still holds its connection, so this Init skips the
  // listening and the accept, which would otherwise wait for ever.
  ASSERT_EQ(kDriverReady, link->Init());
  link->Send('y');
  link->Push();
  EXPECT_EQ("y", ReadSome(caller));

  link.reset();
  p = pollfd{caller, POLLIN, 0};
  // The shutdown in the destructor makes the socket readable at end of file, hence one ready
  // descriptor here and a recv of 0 bytes below.
  ASSERT_EQ(1, poll(&p, 1, 1000));
  char byte;
  EXPECT_EQ(0, recv(caller, &byte, 1, MSG_DONTWAIT)) << "the door's own connection stays up";
  close(caller);
}

TEST(ListenLink, ANameListensOnItsAddresses) {
  ListenLink link("localhost", 0);
  // With port 0, the first address bound gets a port from the kernel and the later ones are bound
  // to that same port, so one number serves the whole name.
  ASSERT_TRUE(link.Listen()) << link.FailureReason();
  const std::uint16_t port = link.LocalPort();
  ASSERT_NE(0, port);
  // Every address of the name, at one port; 127.0.0.1 is always one.
  EXPECT_NE(std::string::npos, link.Where().find("127.0.0.1:" + std::to_string(port))) << link.Where();
  const int caller = Connect(port);
  ASSERT_GE(caller, 0);
  ASSERT_EQ(kDriverReady, link.Init());
  link.Send('n');
  link.Push();
  EXPECT_EQ("n", ReadSome(caller));
  close(caller);
}

TEST(ListenLink, AcceptsACallerOnIpv6) {
  if (!HostHasIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this host";
  ListenLink link("::1", 0);
  ASSERT_TRUE(link.Listen()) << link.FailureReason();
  const std::uint16_t port = link.LocalPort();
  EXPECT_EQ("[::1]:" + std::to_string(port), link.Where());
  EXPECT_LT(Connect(port), 0) << "only the address given listens";
  const int caller = ConnectSix(port);
  ASSERT_GE(caller, 0);
  ASSERT_EQ(kDriverReady, link.Init());
  link.Send('6');
  link.Push();
  EXPECT_EQ("6", ReadSome(caller));
  close(caller);
}

TEST(ListenLink, AHostThatCannotBeUsedSaysWhy) {
  const int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address));
  // The link sets SO_REUSEADDR, which on Linux still does not let it bind to a port where another
  // socket listens.
  ASSERT_EQ(0, listen(taken, 1));
  socklen_t length = sizeof address;
  ASSERT_EQ(0, getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length));
  struct Case {
    const char* host;
    std::uint16_t port;
    const char* reason;
  };
  // Two dots in a row: the look-up fails without asking a name server.
  const Case cases[] = {
      {"no..such..host", 2323, "Name or service not known"},
      {"127.0.0.1", ntohs(address.sin_port), "Address already in use"},
  };
  for (const Case& c : cases) {
    ListenLink link(c.host, c.port);
    EXPECT_FALSE(link.Listen()) << c.host;
    EXPECT_EQ(c.reason, link.FailureReason()) << c.host;
    // Init clears the old reason and, with nothing listening, tries Listen again. It must fail
    // before the wait for a caller, and the same reason must come back.
    EXPECT_NE(kDriverReady, link.Init()) << c.host;
    EXPECT_EQ(c.reason, link.FailureReason()) << c.host;
  }
  close(taken);
}

TEST(ListenLink, SaysWhereItWaitsAndStopsWhenAskedToOnAWake) {
  int pipe_fds[2];
  ASSERT_EQ(0, pipe2(pipe_fds, O_CLOEXEC));
  std::vector<std::string> announced;
  int asked = 0;
  CallerWait wait;
  wait.add_descriptors = [&](std::vector<int>& fds) { fds.push_back(pipe_fds[0]); };
  // Only looks at the pipe, without waiting or reading. The byte is never taken out, so every
  // later question would also get true.
  wait.stop = [&] {
    ++asked;
    pollfd p{pipe_fds[0], POLLIN, 0};
    return poll(&p, 1, 0) == 1;
  };
  wait.announce = [&](const std::string& where) { announced.push_back(where); };
  ListenLink link("127.0.0.1", 0, kSendBoundMs, wait);
  ASSERT_TRUE(link.Listen());
  // Init blocks this thread, so the key has to come from another. Its byte wakes the poll, no
  // listening socket has an event, and stop then ends the wait.
  std::thread sysop([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(1, write(pipe_fds[1], "k", 1));
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(kDriverReady, link.Init());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  sysop.join();
  // Giving up leaves the sockets listening, so LocalPort still knows the port after Init has
  // failed. The comparison also proves that the announcement came exactly once.
  EXPECT_EQ(std::vector<std::string>{"127.0.0.1:" + std::to_string(link.LocalPort())}, announced);
  EXPECT_EQ("the wait for a caller was given up", link.FailureReason());
  EXPECT_GE(asked, 1);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

// Shared between the signal handler and the stop callback, hence atomic.
std::atomic<bool> interrupted{false};
extern "C" void NoteInterrupt(int) { interrupted = true; }

TEST(ListenLink, ASignalEndsTheWaitForACaller) {
  struct sigaction note {};
  note.sa_handler = NoteInterrupt;
  sigemptyset(&note.sa_mask);
  struct sigaction before {};
  // Without a handler, SIGUSR1 would by default end the whole test process.
  ASSERT_EQ(0, sigaction(SIGUSR1, &note, &before));
  // The flag outlives the test, so a repeated run in the same process would otherwise start with
  // the wait already given up.
  interrupted = false;

  CallerWait wait;
  wait.stop = [] { return interrupted.load(); };
  ListenLink link("127.0.0.1", 0, kSendBoundMs, wait);
  // The signal is aimed at the thread that sleeps in Init: one sent to the process could be
  // delivered to another thread and leave the sleep undisturbed.
  const pthread_t waiting = pthread_self();
  std::thread signaller([waiting] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(waiting, SIGUSR1);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(kDriverReady, link.Init());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  signaller.join();
  // Restored only after the join, so the signal cannot arrive once the handler is gone.
  sigaction(SIGUSR1, &before, nullptr);
}

}  // namespace
}  // namespace tiva
