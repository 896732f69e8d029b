#include "platform/listen_link.h"

#include <arpa/inet.h>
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
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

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
  pollfd p{caller, POLLIN, 0};
  EXPECT_EQ(0, poll(&p, 1, 50)) << "closing the port ended the call";
  ASSERT_EQ(kDriverReady, link->Init());
  link->Send('y');
  link->Push();
  EXPECT_EQ("y", ReadSome(caller));

  link.reset();
  p = pollfd{caller, POLLIN, 0};
  ASSERT_EQ(1, poll(&p, 1, 1000));
  char byte;
  EXPECT_EQ(0, recv(caller, &byte, 1, MSG_DONTWAIT)) << "the door's own connection stays up";
  close(caller);
}

TEST(ListenLink, RejectsAddressesThatAreNotNumeric) {
  for (const char* host : {"localhost", "256.1.1.1", "", "10.0.0"}) {
    ListenLink link(host, 2323);
    EXPECT_FALSE(link.Listen()) << host;
    EXPECT_NE(kDriverReady, link.Init()) << host;
  }
}

std::atomic<bool> interrupted{false};
extern "C" void NoteInterrupt(int) { interrupted = true; }

TEST(ListenLink, ASignalEndsTheWaitForACaller) {
  struct sigaction note {};
  note.sa_handler = NoteInterrupt;
  sigemptyset(&note.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(0, sigaction(SIGUSR1, &note, &before));
  interrupted = false;

  ListenLink link("127.0.0.1", 0, kSendBoundMs, [] { return interrupted.load(); });
  const pthread_t waiting = pthread_self();
  std::thread signaller([waiting] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(waiting, SIGUSR1);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(kDriverReady, link.Init());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  signaller.join();
  sigaction(SIGUSR1, &before, nullptr);
}

}  // namespace
}  // namespace tiva
