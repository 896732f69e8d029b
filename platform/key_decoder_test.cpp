/*
 * Holds the decoder to a table of inputs and the keys each must give. The table is run with one
 * call per input, with a fresh vector for each byte, and as one long stream through a single
 * decoder, where state left by one sequence would spoil the next. The remaining tests cover
 * silence in the middle of a sequence, sequences past the length limit, and random bytes. No clock
 * is involved, since silence is just a call to Timeout().
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

Key P(std::uint8_t ch) { return Key{ch, 0}; }
Key X(std::uint8_t scan) { return Key{0, scan}; }

// Uses a new decoder per call and does not report silence at the end, so a sequence left
// unfinished simply gives no key.
std::vector<Key> FeedWhole(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Key> out;
  for (unsigned char c : bytes) decoder.Feed(c, out);
  return out;
}

// The same bytes in separate calls with a fresh vector each time, as they
// would come from separate reads.
std::vector<Key> FeedByteByByte(std::string_view bytes, KeyDecoder& decoder) {
  std::vector<Key> all;
  for (unsigned char c : bytes) {
    std::vector<Key> out;
    decoder.Feed(c, out);
    all.insert(all.end(), out.begin(), out.end());
  }
  return all;
}

// An input must end with its last sequence finished, because the tests expect nothing pending
// afterwards and append more bytes behind it. An input with a NUL byte needs its length spelled
// out, or the view would stop there.
struct Case {
  std::string_view input;
  std::vector<Key> keys;
};

const std::vector<Case>& Cases() {
  // ESC before a digit is written in octal: \0331 is ESC and '1', while \x1b1 would be read as one
  // hex escape. Modified function keys are a base code plus an index: in ESC [15;3~ the 15 is F5
  // and the 3 is Alt, giving 68h + 4 = 6Ch. A 7 is Ctrl with Alt, and the same 6Ch shows that Alt
  // wins. C3 A9 is character E9h, which code page 437 has at 82h; C0 80 is an overlong form and ED
  // A0 80 a surrogate, so both are dropped.
  static const std::vector<Case> cases = {
      {"a", {P('a')}},
      {"Hi!", {P('H'), P('i'), P('!')}},
      {"\r", {P(13)}},
      {"\n", {P(13)}},
      {"\r\n", {P(13)}},
      {"\r\r\n", {P(13), P(13)}},
      {"\n\n", {P(13), P(13)}},
      {"\x7f", {P(8)}},
      {"\x08", {P(8)}},
      {"\x03\x07\x09", {P(3), P(7), P(9)}},
      {std::string_view("\0", 1), {}},
      // Function keys, both forms.
      {"\x1bOP", {X(0x3B)}},
      {"\x1bOQ", {X(0x3C)}},
      {"\x1bOR", {X(0x3D)}},
      {"\x1bOS", {X(0x3E)}},
      {"\x1b[11~", {X(0x3B)}},
      {"\x1b[12~", {X(0x3C)}},
      {"\x1b[13~", {X(0x3D)}},
      {"\x1b[14~", {X(0x3E)}},
      {"\x1b[15~", {X(0x3F)}},
      {"\x1b[17~", {X(0x40)}},
      {"\x1b[18~", {X(0x41)}},
      {"\x1b[19~", {X(0x42)}},
      {"\x1b[20~", {X(0x43)}},
      {"\x1b[21~", {X(0x44)}},
      {"\x1b[[A", {X(0x3B)}},
      {"\x1b[[E", {X(0x3F)}},
      // With Alt, Ctrl and Shift.
      {"\x1b[1;3P", {X(0x68)}},
      {"\x1b[1;3Q", {X(0x69)}},
      {"\x1b[1;3R", {X(0x6A)}},
      {"\x1b[1;3S", {X(0x6B)}},
      {"\x1bO3P", {X(0x68)}},
      {"\x1b[15;3~", {X(0x6C)}},
      {"\x1b[17;3~", {X(0x6D)}},
      {"\x1b[21;3~", {X(0x71)}},
      {"\x1b[1;2P", {X(0x54)}},
      {"\x1b[21;2~", {X(0x5D)}},
      {"\x1b[1;5P", {X(0x5E)}},
      {"\x1b[15;5~", {X(0x62)}},
      {"\x1b[15;7~", {X(0x6C)}},
      // Cursor keys; their modifiers do not matter.
      {"\x1b[A", {X(0x48)}},
      {"\x1b[B", {X(0x50)}},
      {"\x1b[C", {X(0x4D)}},
      {"\x1b[D", {X(0x4B)}},
      {"\x1bOA", {X(0x48)}},
      {"\x1bOB", {X(0x50)}},
      {"\x1bOC", {X(0x4D)}},
      {"\x1bOD", {X(0x4B)}},
      {"\x1b[1;5C", {X(0x4D)}},
      {"\x1b[1;3A", {X(0x48)}},
      {"\x1b[H", {X(0x47)}},
      {"\x1b[F", {X(0x4F)}},
      {"\x1bOH", {X(0x47)}},
      {"\x1bOF", {X(0x4F)}},
      {"\x1b[1~", {X(0x47)}},
      {"\x1b[7~", {X(0x47)}},
      {"\x1b[4~", {X(0x4F)}},
      {"\x1b[8~", {X(0x4F)}},
      {"\x1b[5~", {X(0x49)}},
      {"\x1b[6~", {X(0x51)}},
      {"\x1b[2~", {X(0x52)}},
      {"\x1b[3~", {X(0x53)}},
      {"\x1b[3;5~", {X(0x53)}},
      // Alt with letters and digits.
      {"\x1bq", {X(0x10)}},
      {"\x1bQ", {X(0x10)}},
      {"\x1bj", {X(0x24)}},
      {"\x1bh", {X(0x23)}},
      {"\x1bl", {X(0x26)}},
      {"\x1bo", {X(0x18)}},
      {"\0331", {X(0x78)}},
      {"\0339", {X(0x80)}},
      {"\0330", {X(0x81)}},
      // ESC that is not the start of a sequence.
      {"\x1b\r", {P(27), P(13)}},
      {"\x1b\x1bOP", {P(27), X(0x3B)}},
      {"\x1b ", {P(27), P(' ')}},
      {"\x1b\x7f", {P(27), P(8)}},
      // Sequences nobody asked for are dropped whole.
      {"\x1b[Z", {}},
      {"\x1b[I", {}},
      {"\x1b[?1;2c", {}},
      {"\x1b[200~", {}},
      {"\x1b[24~", {}},
      {"\x1b[99~", {}},
      {"\x1b[1:3P", {}},
      {"\x1b[>0;95;0c", {}},
      {"\x1b[1;2;3;4;5A", {}},
      {"\x1b[Zx", {P('x')}},
      {"\x1bOZ", {}},
      {"\x1bO~", {}},
      {"\x1b[[Z", {}},
      // A control cuts a sequence short and counts as a key.
      {"\x1b[1\r", {P(13)}},
      {"\x1b[1;\x7f", {P(8)}},
      // UTF-8 from the terminal, in code page 437.
      {"\xc3\xa9", {P(0x82)}},
      {"\xe2\x96\x91", {P(0xB0)}},
      {"\xc3\x9f", {P(0xE1)}},
      {"\xe2\x98\xba", {}},
      {"\xe2\x82\xac", {}},
      {"\xf0\x9f\x98\x80", {}},
      {"\xff", {}},
      {"\x80", {}},
      {"\xc3x", {P('x')}},
      {"\xc0\x80", {}},
      {"\xe0\x80\xa9", {}},
      {"\xed\xa0\x80", {}},
  };
  return cases;
}

TEST(KeyDecoderTest, SequencesWholeAndByteByByte) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(c.keys, FeedWhole(c.input)) << VisibleBytes(c.input);
    KeyDecoder decoder;
    EXPECT_EQ(c.keys, FeedByteByByte(c.input, decoder)) << VisibleBytes(c.input);
    EXPECT_FALSE(decoder.Pending()) << VisibleBytes(c.input);
  }
}

TEST(KeyDecoderTest, AllCasesInOneStream) {
  std::string stream;
  std::vector<Key> expected;
  for (const Case& c : Cases()) {
    // A CR at the end of one case would swallow an LF that starts the next.
    stream += c.input;
    // The 'x' also proves that the case before it has ended: a decoder still inside a sequence
    // would not give it back as a plain key.
    stream += 'x';
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
    expected.push_back(P('x'));
  }
  EXPECT_EQ(expected, FeedWhole(stream));
}

TEST(KeyDecoderTest, EveryAltLetter) {
  const std::string_view letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
  // Paired with the letters by index. The letters follow the keyboard rows, within which the codes
  // run on: Q to P is 10h to 19h, A to L 1Eh to 26h, Z to M 2Ch to 32h.
  const std::uint8_t scans[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1E, 0x1F, 0x20,
                                0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // Setting bit 20h turns 'Q' (51h) into 'q' (71h). O needs the lower case: ESC O opens a
    // sequence and is held back, while ESC o is Alt-O at once.
    const char lower = static_cast<char>(letters[i] | 0x20);
    EXPECT_EQ(std::vector<Key>{X(scans[i])}, FeedWhole(std::string("\x1b") + lower)) << letters[i];
  }
}

TEST(KeyDecoderTest, TimeoutEndsWhatIsHeldBack) {
  struct TimeoutCase {
    std::string_view input;
    std::vector<Key> keys;
  };
  const TimeoutCase cases[] = {
      {"\x1b", {P(27)}},    {"\x1b[", {P(27), P('[')}},
      {"\x1bO", {X(0x18)}}, {"\x1b[1;", {}},
      {"\x1b[[", {}},       {"\x1bO3", {}},
      {"\xc3", {}},         {"\xe2\x96", {}},
  };
  for (const TimeoutCase& c : cases) {
    KeyDecoder decoder;
    EXPECT_TRUE(FeedByteByByte(c.input, decoder).empty()) << VisibleBytes(c.input);
    EXPECT_TRUE(decoder.Pending()) << VisibleBytes(c.input);
    std::vector<Key> out;
    decoder.Timeout(out);
    EXPECT_EQ(c.keys, out) << VisibleBytes(c.input);
    EXPECT_FALSE(decoder.Pending()) << VisibleBytes(c.input);
    // The same decoder must now read 'a' as a plain key: after a leftover ESC it would be Alt-A,
    // and after ESC [ it would be taken as a final byte.
    EXPECT_EQ(std::vector<Key>{P('a')}, FeedByteByByte("a", decoder)) << VisibleBytes(c.input);
  }
}

TEST(KeyDecoderTest, TimeoutWithNothingHeldDoesNothing) {
  KeyDecoder decoder;
  std::vector<Key> out;
  decoder.Timeout(out);
  EXPECT_TRUE(out.empty());
}

TEST(KeyDecoderTest, OverlongSequencesAreDropped) {
  // All four run past kMaxSequence, 16 bytes after ESC; the shortest has 22. The excess and the
  // final byte must be swallowed too: if dropping stopped at the limit, the rest would come out as
  // typed characters.
  const std::string inputs[] = {
      "\x1b[" + std::string(1000, '1') + "~",
      "\x1b[" + std::string(1000, ';') + "A",
      "\x1bO" + std::string(40, '3') + "P",
      "\x1b[" + std::string(20, '?') + "h",
  };
  for (const std::string& input : inputs) {
    KeyDecoder decoder;
    EXPECT_TRUE(FeedByteByByte(input, decoder).empty()) << VisibleBytes(input.substr(0, 24));
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(std::vector<Key>{P('z')}, FeedByteByByte("z", decoder));
  }
  // Cut off with no final byte, the timeout still clears it.
  KeyDecoder decoder;
  EXPECT_TRUE(FeedByteByByte("\x1b[" + std::string(100, '5'), decoder).empty());
  std::vector<Key> out;
  decoder.Timeout(out);
  EXPECT_TRUE(out.empty());
}

TEST(KeyDecoderTest, GarbageNeverYieldsMoreKeysThanBytes) {
  std::mt19937 random(1234);
  KeyDecoder decoder;
  std::vector<Key> out;
  for (int i = 0; i < 200000; ++i) {
    decoder.Feed(static_cast<std::uint8_t>(random()), out);
    // Silence follows bytes 1000, 2000 and so on; the last one falls on byte 200000, so nothing is
    // held back when the keys are counted.
    if (i % 1000 == 999) decoder.Timeout(out);
  }
  EXPECT_LE(out.size(), 200000u);
  for (const Key& key : out) {
    // Key{} is what KeyReader::ReadKey() returns for no key, so the decoder must not emit it.
    if (key.ch == 0) {
      EXPECT_NE(0, key.scan);
    }
  }
}

}  // namespace
}  // namespace tiva
