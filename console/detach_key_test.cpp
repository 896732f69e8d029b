/*
 * Checks the split at the detach key on hand-made byte strings, then on the sequences terminals
 * send for the sysop's keys. The second test follows the path of a key: each sequence is cut in
 * two, both pieces go through SplitAtDetachKey, and the joined result is fed byte by byte to the
 * door's KeyDecoder, which must yield exactly one key.
 */
#include "console/detach_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/testing/visible_bytes.h"

namespace tiva::console {
namespace {

TEST(DetachKeyTest, SplitsWhatWasTypedAtTheDetachKey) {
  struct Case {
    std::string_view typed;
    std::string_view to_door;
    bool detach;
  };
  // One literal is broken after \x1d because a hex escape takes in all the hex digits that follow:
  // written together, "cd" would become part of the escape.
  const Case cases[] = {
      {"", "", false},
      {"abc", "abc", false},
      {"\x1d", "", true},
      {"ab\x1d"
       "cd",
       "ab", true},
      {"\x1b[A\x1d", "\x1b[A", true},
      {"\x1d\x1d", "", true},
      {"\x1b\x1d", "\x1b", true},
      {"\x1c\x1e\x1b]0;t\x07", "\x1c\x1e\x1b]0;t\x07", false},  // its neighbours pass
  };
  for (const Case& c : cases) {
    const TypedKeys keys = SplitAtDetachKey(c.typed);
    EXPECT_EQ(c.to_door, keys.to_door) << VisibleBytes(c.typed);
    EXPECT_EQ(c.detach, keys.detach) << VisibleBytes(c.typed);
  }
}

// What a terminal sends for the sysop's keys reaches the door unchanged,
// however the terminal's reads cut it, and the door's decoder reads the
// key from it.
TEST(DetachKeyTest, SysopKeysPassUnchangedInAnyPieces) {
  struct Case {
    std::string_view typed;
    Key key;
  };
  const Case cases[] = {
      {"\x1bOP", {0, scan::kF1}},
      {"\x1b[21~", {0, scan::kF1 + 9}},
      {"\x1b[1;3P", {0, scan::kAltF1}},
      {"\x1b[21;3~", {0, scan::kAltF1 + 9}},
      {"\x1bn", {0, 0x31}},
      {"\x1bq", {0, 0x10}},
      {"\x1bj", {0, 0x24}},
      {"\x1b[A", {0, scan::kUp}},
      {"\x1b[B", {0, scan::kDown}},
      {"\x1bOA", {0, scan::kUp}},
      {"x", {'x', 0}},
      {"\r", {'\r', 0}},
  };
  for (const Case& c : cases) {
    // The cut runs from 0 to size(), so either piece may be empty: ESC [ A is cut at 0, 1, 2 and
    // 3.
    for (std::size_t cut = 0; cut <= c.typed.size(); ++cut) {
      std::string passed;
      for (const std::string_view piece : {c.typed.substr(0, cut), c.typed.substr(cut)}) {
        const TypedKeys keys = SplitAtDetachKey(piece);
        EXPECT_FALSE(keys.detach);
        passed += keys.to_door;
      }
      EXPECT_EQ(c.typed, passed) << VisibleBytes(c.typed) << " cut at " << cut;
      // A new decoder for each cut, so that nothing carries over from the one before.
      KeyDecoder door;
      std::vector<Key> keys;
      for (const char byte : passed) door.Feed(static_cast<std::uint8_t>(byte), keys);
      ASSERT_EQ(1u, keys.size()) << VisibleBytes(c.typed);
      EXPECT_EQ(c.key, keys[0]) << VisibleBytes(c.typed);
    }
  }
}

}  // namespace
}  // namespace tiva::console
