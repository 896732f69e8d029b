/*
 * Runs TransmitBuffer against real socket pairs, writing at one end and reading at the other.
 * Between them the tests cover the capacity, a socket that stops accepting bytes, and a write cut
 * short by a limit. What they guard is that held bytes leave in order, and that unsent ones stay
 * for the next WriteOut.
 */
#include "platform/transmit_buffer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace tiva {
namespace {

// Drains what has arrived and returns; MSG_DONTWAIT makes an empty socket end the loop with an
// error instead of blocking the test.
std::string ReadAll(int fd) {
  std::string got;
  char buffer[65536];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

TEST(TransmitBuffer, TakesBytesUpToItsCapacity) {
  TransmitBuffer buffer;
  EXPECT_TRUE(buffer.empty());
  for (std::size_t i = 0; i < TransmitBuffer::kCapacity; ++i) ASSERT_TRUE(buffer.Append('x')) << i;
  EXPECT_TRUE(buffer.full());
  EXPECT_FALSE(buffer.Append('y'));
  EXPECT_EQ(TransmitBuffer::kCapacity, buffer.size());
  buffer.Clear();
  EXPECT_TRUE(buffer.empty());
}

TEST(TransmitBuffer, WhatAFullSocketLeavesGoesLaterInOrder) {
  int fds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
  // Fill the socket until it takes no more, keeping what went.
  std::string expected;
  TransmitBuffer buffer;
  std::size_t written = 1;
  LinkWrite result = LinkWrite::kSent;
  // The cap of 10000 rounds keeps the test finite if the socket never reports a timeout.
  for (int round = 0; result == LinkWrite::kSent && round < 10000; ++round) {
    while (!buffer.full()) {
      // The letter depends on the total queued so far, so the pattern runs on across refills. As
      // 4096 % 26 is 14, the second refill starts at 'o', and a lost or swapped block would show.
      const char ch = static_cast<char>('a' + expected.size() % 26);
      expected += ch;
      ASSERT_TRUE(buffer.Append(static_cast<std::uint8_t>(ch)));
    }
    result = buffer.WriteOut(fds[0], true, WriteGoal::kSome, 1, written);
  }
  ASSERT_EQ(LinkWrite::kTimedOut, result) << "the socket never filled";
  EXPECT_EQ(0u, written);
  EXPECT_TRUE(buffer.full()) << "nothing taken, nothing lost";
  // The reader catches up: the rest follows, nothing lost or reordered.
  std::string got = ReadAll(fds[1]);
  while (!buffer.empty()) {
    ASSERT_EQ(LinkWrite::kSent, buffer.WriteOut(fds[0], true, WriteGoal::kAll, 1000, written));
    got += ReadAll(fds[1]);
  }
  got += ReadAll(fds[1]);
  EXPECT_EQ(expected, got);
  close(fds[0]);
  close(fds[1]);
}

TEST(TransmitBuffer, WritesOnlyAsFarAsItsLimit) {
  int fds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
  TransmitBuffer buffer;
  for (const char ch : std::string("abcdef")) ASSERT_TRUE(buffer.Append(static_cast<std::uint8_t>(ch)));
  std::size_t written = 0;
  // Four of the six held bytes may go; "ef" then moves to the front of the buffer.
  ASSERT_EQ(LinkWrite::kSent, buffer.WriteOut(fds[0], true, WriteGoal::kAll, 1000, written, 4));
  EXPECT_EQ(4u, written);
  EXPECT_EQ("abcd", ReadAll(fds[1]));
  // The default limit exceeds what is held, so WriteOut trims it to the two bytes left.
  ASSERT_EQ(LinkWrite::kSent, buffer.WriteOut(fds[0], true, WriteGoal::kNoWait, 1000, written));
  EXPECT_EQ("ef", ReadAll(fds[1]));
  EXPECT_TRUE(buffer.empty());
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace tiva
