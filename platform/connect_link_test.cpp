/*
 * Runs ConnectLink against real loopback sockets, with the test itself as the far end. Listener
 * gives a port the kernel chose, the link connects to it, and accept yields the other end. One
 * test passes bytes each way; the other connects to a port whose listener is already closed.
 */
#include "platform/connect_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tiva {
namespace {

// A listener on a free loopback port; its number through `port`.
int Listener(std::uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 here, so bind picks a free one and getsockname reads back which.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 1) != 0) return -1;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

TEST(ConnectLinkTest, ConnectsAndCarriesRawBytesBothWays) {
  std::uint16_t port = 0;
  const int listener = Listener(port);
  ASSERT_GE(listener, 0);
  ConnectLink link("127.0.0.1", port);
  ASSERT_EQ(link.Init(), kDriverReady) << link.FailureReason();
  // Init can finish before this accept, because the kernel completes the connection in the listen
  // queue.
  const int bbs = accept(listener, nullptr, nullptr);
  ASSERT_GE(bbs, 0);
  link.Send(0xFF);
  link.Send('a');
  link.Push();
  char got[2] = {};
  ASSERT_EQ(recv(bbs, got, 2, MSG_WAITALL), 2);
  EXPECT_EQ(static_cast<unsigned char>(got[0]), 0xFF) << "no Telnet doubling";
  EXPECT_EQ(got[1], 'a');
  ASSERT_EQ(send(bbs, "k", 1, 0), 1);
  // The byte may take a moment to arrive: poll in steps of 1 ms, at most 1000 times.
  for (int i = 0; i < 1000 && (link.Status() & kStatusReceiveReady) == 0; ++i) usleep(1000);
  EXPECT_EQ(link.Receive(), 'k');
  EXPECT_NE(link.Status() & kStatusCarrier, 0);
  close(bbs);
  close(listener);
}

TEST(ConnectLinkTest, APortNobodyListensOnSaysWhy) {
  std::uint16_t port = 0;
  const int listener = Listener(port);
  close(listener);  // the port is free again, and nobody listens
  ConnectLink link("127.0.0.1", port);
  EXPECT_EQ(link.Init(), 0);
  EXPECT_NE(link.FailureReason().find("cannot connect to 127.0.0.1:"), std::string::npos) << link.FailureReason();
}

}  // namespace
}  // namespace tiva
