/*
 * Runs LocalKeysKeyboard against real files and FIFOs in a temporary directory made for each test.
 * The regular-file tests read all keys at once and check that nothing is left to wait for. The
 * FIFO tests open the keyboard first and a writer second, then look at the keys and at whether the
 * wake descriptor would let a poll sleep. Time comes from a local variable that the keyboard's
 * clock function reads, so the escape timeout is tested without sleeping.
 */
#include "platform/local_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace tiva {
namespace {

struct LocalKeysTest : ::testing::Test {
  std::string dir;
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/local_keys_test.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    dir = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string WriteFile(const std::string& name, std::string_view bytes) {
    std::string path = dir + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do.
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
    close(fd);
    return path;
  }
  // Takes keys until KeyWaiting says no, so a held-back escape stays in the keyboard for a later
  // call.
  static std::vector<Key> Drain(Keyboard& keyboard) {
    std::vector<Key> keys;
    while (keyboard.KeyWaiting()) keys.push_back(keyboard.ReadKey());
    return keys;
  }
};

TEST_F(LocalKeysTest, RegularFileReadOnceInOrder) {
  const std::string path = WriteFile("keys", "ab\x1b[A\r\n\x1bj\x1b");
  auto opened = LocalKeysKeyboard::Open(path);
  ASSERT_TRUE(opened.keyboard) << opened.error;
  // Deleting the file changes nothing: it was read when opened.
  std::filesystem::remove(path);
  // The bytes in turn: a and b stand for themselves, ESC [ A is the extended key 0x48, CR LF
  // counts as one Enter (13), ESC j is the extended key 0x24, and the ESC at the end of the file
  // is a plain 27 with no timeout to wait for.
  const std::vector<Key> expected = {{'a', 0}, {'b', 0}, {0, 0x48}, {13, 0}, {0, 0x24}, {27, 0}};
  EXPECT_EQ(expected, Drain(*opened.keyboard));
  EXPECT_EQ(Key{}, opened.keyboard->ReadKey());
  std::vector<int> fds;
  opened.keyboard->AddWakeDescriptors(fds);
  // A regular file always polls as readable, so offering its descriptor would end each sleep at
  // once.
  EXPECT_TRUE(fds.empty());
  EXPECT_EQ(0, opened.keyboard->ShiftFlags());
}

TEST_F(LocalKeysTest, EmptyFileHasNoKeys) {
  auto opened = LocalKeysKeyboard::Open(WriteFile("empty", ""));
  ASSERT_TRUE(opened.keyboard) << opened.error;
  EXPECT_FALSE(opened.keyboard->KeyWaiting());
}

TEST_F(LocalKeysTest, MissingPathIsAClearError) {
  const std::string path = dir + "/no-such-fifo";
  auto opened = LocalKeysKeyboard::Open(path);
  EXPECT_EQ(nullptr, opened.keyboard);
  EXPECT_NE(std::string::npos, opened.error.find(path)) << opened.error;
}

TEST_F(LocalKeysTest, DirectoryIsAnError) {
  auto opened = LocalKeysKeyboard::Open(dir);
  EXPECT_EQ(nullptr, opened.keyboard);
  EXPECT_FALSE(opened.error.empty());
}

TEST_F(LocalKeysTest, FifoWritersComeAndGo) {
  const std::string path = dir + "/fifo";
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
  std::int64_t now = 0;
  // The clock captures `now` by reference: a test moves time by changing the variable.
  auto opened = LocalKeysKeyboard::Open(path, [&now] { return now; });
  ASSERT_TRUE(opened.keyboard) << opened.error;
  Keyboard& keyboard = *opened.keyboard;
  EXPECT_FALSE(keyboard.KeyWaiting());

  std::vector<int> fds;
  keyboard.AddWakeDescriptors(fds);
  ASSERT_EQ(1u, fds.size());
  auto readable = [&] {
    pollfd p{fds[0], POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  };

  for (std::string_view script : {std::string_view("xy\x1bOP"), std::string_view("z")}) {
    // A non-blocking open for writing fails when no one has the FIFO open for reading. Success
    // here, in the second round too, shows that the keyboard still holds its reading end after a
    // writer has left.
    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(static_cast<ssize_t>(script.size()), write(writer, script.data(), script.size()));
    close(writer);
    EXPECT_TRUE(readable());
    EXPECT_FALSE(Drain(keyboard).empty()) << script;
    // The writer has gone, yet the FIFO does not stay readable: a poll on
    // it sleeps instead of waking at once, again and again.
    EXPECT_FALSE(readable()) << script;
    // The descriptor is collected anew, so the next round polls what the keyboard offers now and
    // not a number from before the drain.
    fds.clear();
    keyboard.AddWakeDescriptors(fds);
    EXPECT_EQ(1u, fds.size());
  }
}

TEST_F(LocalKeysTest, FifoKeysInOrderAndLoneEscapeAfterSilence) {
  const std::string path = dir + "/fifo";
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
  std::int64_t now = 0;
  auto opened = LocalKeysKeyboard::Open(path, [&now] { return now; });
  ASSERT_TRUE(opened.keyboard) << opened.error;
  const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  // Seven bytes: q, the five of ESC [ 1 5 ~, and an ESC that could still begin a sequence. The
  // first drain therefore gives two keys and holds the last byte back, although its writer has
  // closed.
  ASSERT_EQ(7, write(writer, "q\x1b[15~\x1b", 7));
  close(writer);
  const std::vector<Key> first = {{'q', 0}, {0, 0x3F}};
  EXPECT_EQ(first, Drain(*opened.keyboard));
  // Exactly the timeout and not a millisecond more: the limit itself already counts as silence.
  now += kEscapeTimeoutMs;
  EXPECT_EQ((std::vector<Key>{Key{27, 0}}), Drain(*opened.keyboard));
}

}  // namespace
}  // namespace tiva
