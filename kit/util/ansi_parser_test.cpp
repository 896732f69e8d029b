#include "kit/util/ansi_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kit/util/ansi_parser_testing.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct Fed {
  AnsiParser parser;
  AnsiRecorder recorder;
};

// Feeds the pieces in order to one fresh parser.
Fed FeedPieces(const std::vector<std::string_view>& pieces) {
  Fed fed;
  for (const std::string_view piece : pieces) fed.parser.Feed(piece, fed.recorder);
  return fed;
}

// The same input whole, split in two at every position, and a byte at a
// time must give the same actions and leave the parser in the same state.
void ExpectSameWhenSplit(std::string_view input) {
  const Fed whole = FeedPieces({input});
  std::vector<std::vector<std::string_view>> splits;
  for (std::size_t at = 0; at <= input.size(); ++at) splits.push_back({input.substr(0, at), input.substr(at)});
  std::vector<std::string_view> bytes;
  for (std::size_t at = 0; at < input.size(); ++at) bytes.push_back(input.substr(at, 1));
  splits.push_back(bytes);
  for (const auto& pieces : splits) {
    const Fed split = FeedPieces(pieces);
    const std::string where = VisibleBytes(input) + " in " + std::to_string(pieces.size()) + " pieces, the first " +
                              std::to_string(pieces.empty() ? 0 : pieces.front().size()) + " bytes";
    EXPECT_EQ(split.recorder.lines, whole.recorder.lines) << where;
    EXPECT_EQ(split.parser.InSequence(), whole.parser.InSequence()) << where;
    EXPECT_EQ(split.parser.ParamIndex(), whole.parser.ParamIndex()) << where;
    EXPECT_TRUE(std::ranges::equal(split.parser.Params(), whole.parser.Params())) << where;
  }
}

std::string Sgr(int count, int value) {
  std::string line = "sgr";
  for (int i = 0; i < count; ++i) line += " " + std::to_string(value);
  return line;
}

TEST(AnsiParserTest, ActionsOfEachSequence) {
  struct Case {
    std::string input;
    Lines actions;
  };
  const Case cases[] = {
      {"", {}},
      {"abc\r\n\x07\b\xdb", {"text abc\r\n\x07\b\xdb"}},
      {"a[1m", {"text a[1m"}},
      {"a\x1b[1;33;44mb", {"text a", "sgr 1 33 44", "text b"}},
      {"\x1b[m", {"sgr 0"}},
      {"\x1b[5;;32m", {"sgr 5 0 32"}},
      {"\x1b[5;10H", {"position 10,5"}},
      {"\x1b[H\x1b[0;0f", {"position 1,1", "position 1,1"}},
      {"\x1b[;7f", {"position 7,1"}},
      {"\x1b[A\x1b[0A\x1b[3B\x1b[C\x1b[12D", {"up 1", "up 0", "down 3", "forward 1", "back 12"}},
      {"\x1b[s\x1b[u", {"save", "restore"}},
      {"\x1b[2J\x1b[J\x1b[1J", {"erase display 2", "erase display 0", "erase display 1"}},
      {"\x1b[K\x1b[2K", {"erase line 0", "erase line 2"}},
      {"\x1b[L\x1b[0L\x1b[3M", {"insert lines 1", "insert lines 0", "delete lines 3"}},
      // Finals the screen has no use for are swallowed, control characters
      // included; "?" is one, so the rest is text.
      {"a\x1b[6nb\x1b[2\rc", {"text abc"}},
      {"a\x1b[?7hb", {"text a7hb"}},
      {"a\x1bxb", {"text ab"}},
      // A number past 255 drops the sequence at the digit too many.
      {"a\x1b[300Ab", {"text aAb"}},
      {"a\x1b[255Cb", {"text a", "forward 255", "text b"}},
      {"a\x1b[256Cb", {"text aCb"}},
      {"\x1b[1;2;999m", {"text m"}},
      // A second Escape starts over; only "[" clears the numbers.
      {"\x1b[1;2\x1b[3m", {"sgr 3"}},
      {"\x1b[1;2\x1bm", {"sgr 1 2"}},
      {"\x1b\x1b[1m", {"sgr 1"}},
      {"\x1b[1[2m", {"sgr 2"}},
      // Digits need no "[".
      {"\0335;1m", {"sgr 5 1"}},
      // A final right after Escape acts on the last sequence's numbers, the
      // stored default 1 of a move included.
      {"\x1b[2B\033B", {"down 2", "down 2"}},
      {"\x1b[A\x1bm", {"up 1", "sgr 1"}},
      {"\x1b[1;2m\x1bH", {"sgr 1 2", "position 2,1"}},
      {"\x1b[5;6m\x1bm", {"sgr 5 6", "sgr 5 6"}},
      {"\x1b[3J\x1b[K", {"erase display 3", "erase line 0"}},
      {"ab\x1b", {"text ab"}},
      {"ab\x1b[1;3", {"text ab"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FeedPieces({c.input}).recorder.lines, c.actions) << VisibleBytes(c.input);
    ExpectSameWhenSplit(c.input);
  }
}

TEST(AnsiParserTest, ParametersPastTheHundredthAreReadButNotKept) {
  std::string many_ones = "\x1b[";
  for (int i = 0; i < 150; ++i) many_ones += "1;";
  many_ones += "2m";
  Fed fed = FeedPieces({many_ones});
  EXPECT_EQ(fed.recorder.lines, Lines{Sgr(100, 1)});
  EXPECT_EQ(fed.parser.ParamIndex(), kAnsiParamCount + 1);
  ExpectSameWhenSplit(many_ones);

  // Digits of a parameter that is not kept can never be too big.
  const std::string semicolons = "\x1b[" + std::string(300, ';') + "999m";
  fed = FeedPieces({semicolons});
  EXPECT_EQ(fed.recorder.lines, Lines{Sgr(100, 0)});
  EXPECT_EQ(fed.parser.ParamIndex(), kAnsiParamCount + 1);
  ExpectSameWhenSplit(semicolons);
}

TEST(AnsiParserTest, SequenceCutOffIsCarriedOnByTheNextPiece) {
  AnsiParser parser;
  AnsiRecorder recorder;
  parser.Feed("x\x1b[1;3", recorder);
  EXPECT_TRUE(parser.InSequence());
  EXPECT_EQ(parser.ParamIndex(), 2U);
  parser.Feed("3;4", recorder);
  parser.Feed("4mZ", recorder);
  EXPECT_FALSE(parser.InSequence());
  EXPECT_EQ(recorder.lines, (Lines{"text x", "sgr 1 33 44", "text Z"}));
}

TEST(AnsiParserTest, TextBetweenSequencesComesWhole) {
  AnsiParser parser;
  AnsiRecorder recorder(AnsiRecorder::Runs::kAsCalled);
  const std::string line(200, 'x');
  parser.Feed(line + "\x1b[1m" + line + "\r\n" + line, recorder);
  EXPECT_EQ(recorder.lines, (Lines{"text " + line, "sgr 1", "text " + line + "\r\n" + line}));
}

}  // namespace
}  // namespace tiva
