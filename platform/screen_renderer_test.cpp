#include "platform/screen_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

#include "platform/control_chars.h"

namespace tiva {
namespace {

struct TestScreen {
  std::array<std::uint8_t, kScreenBytes> bytes{};
  Screen screen{bytes};
  void Fill(std::uint8_t ch, std::uint8_t attr) {
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) screen.PutCell(column, row, ch, attr);
    }
  }
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Every ESC in the output must start one of the sequences the renderer
// emits, and no other control byte may appear at all.
void ExpectOnlyOwnSequences(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == kEscape) {
      ASSERT_LT(i + 1, out.size());
      ASSERT_EQ('[', out[i + 1]) << "at " << i;
      std::size_t j = i + 2;
      auto in_parameters = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == ';' || c == '?'; };
      while (j < out.size() && in_parameters(out[j])) ++j;
      ASSERT_LT(j, out.size());
      EXPECT_NE(std::string("HJmhl").find(out[j]), std::string::npos) << "final " << out[j];
      i = j;
    } else {
      EXPECT_FALSE(byte < 0x20 || byte == kDel) << "control byte " << int(byte) << " at " << i;
    }
  }
}

TEST(ScreenRendererTest, FirstRenderDrawsEverything) {
  TestScreen t;
  t.Fill('A', 0x07);
  ScreenRenderer renderer;
  const std::string out = renderer.Render(t.screen);
  EXPECT_EQ(0u, out.find("\x1b[0m\x1b[H\x1b[2J"));
  EXPECT_EQ(2000u, Count(out, "A"));
  EXPECT_EQ(25u, Count(out, std::string(80, 'A')));
  EXPECT_EQ(0u, Count(out, std::string(81, 'A')));
  EXPECT_EQ(1u, Count(out, "\x1b[0;37;40m"));
  EXPECT_EQ(1u, Count(out, "\x1b[25;1H"));
  EXPECT_EQ("\x1b[1;1H\x1b[?25h", out.substr(out.size() - 12));
  ExpectOnlyOwnSequences(out);
}

TEST(ScreenRendererTest, NothingChangedNothingSent) {
  TestScreen t;
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  EXPECT_EQ("", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, OneChangedCellOnly) {
  TestScreen t;
  t.Fill(' ', 0x07);
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  t.screen.PutCell(10, 5, 'X', 0x07);
  EXPECT_EQ("\x1b[6;11HX\x1b[1;1H", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, AdjacentCellsInOneRun) {
  TestScreen t;
  t.Fill(' ', 0x07);
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  t.screen.PutCell(3, 0, 'a', 0x07);
  t.screen.PutCell(4, 0, 'b', 0x07);
  t.screen.PutCell(5, 0, 'c', 0x07);
  t.screen.PutCell(9, 0, 'd', 0x07);
  EXPECT_EQ("\x1b[1;4Habc\x1b[1;10Hd\x1b[1;1H", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, NoRunAcrossTheRightEdge) {
  // Terminals disagree about the cursor after the last column is written,
  // so the next row is always reached by a cursor move.
  TestScreen t;
  t.Fill(' ', 0x07);
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  t.screen.PutCell(79, 3, 'A', 0x07);
  t.screen.PutCell(0, 4, 'B', 0x07);
  EXPECT_EQ("\x1b[4;80HA\x1b[5;1HB\x1b[1;1H", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, ColourChangesEmitSgr) {
  TestScreen t;
  t.Fill(' ', 0x07);
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  t.screen.PutCell(0, 1, 'Y', 0x1E);
  t.screen.PutCell(1, 1, 'Z', 0x1E);
  t.screen.PutCell(2, 1, '!', 0x8C);
  EXPECT_EQ("\x1b[2;1H\x1b[0;93;44mYZ\x1b[0;91;40;5m!\x1b[1;1H", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, AttributesAsSgr) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x0F, "\x1b[0;97;40m"}, {0x01, "\x1b[0;34;40m"}, {0x02, "\x1b[0;32;40m"},
      {0x03, "\x1b[0;36;40m"}, {0x04, "\x1b[0;31;40m"}, {0x05, "\x1b[0;35;40m"}, {0x06, "\x1b[0;33;40m"},
      {0x70, "\x1b[0;30;47m"}, {0x1F, "\x1b[0;97;44m"}, {0x4E, "\x1b[0;93;41m"}, {0x80, "\x1b[0;30;40;5m"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.sgr, AttrToSgr(c.attr)) << "attr " << int(c.attr);
}

TEST(ScreenRendererTest, EscapeInACellIsItsGlyph) {
  // Text from a caller or a BBS file can hold escape sequences; on the
  // sysop's terminal they must show as characters and do nothing.
  TestScreen t;
  t.Fill(' ', 0x07);
  const std::string hostile = "\x1b[2J\x1b]0;owned\x07\23331m";
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    t.screen.PutCell(static_cast<int>(i), 2, static_cast<std::uint8_t>(hostile[i]), 0x07);
  }
  ScreenRenderer renderer;
  const std::string out = renderer.Render(t.screen);
  ExpectOnlyOwnSequences(out);
  EXPECT_EQ(2u, Count(out, "\u2190"));
  EXPECT_NE(std::string::npos, out.find("\u2190[2J\u2190]0;owned\u2022\u00A231m"));
}

TEST(ScreenRendererTest, EveryByteDrawnSafely) {
  TestScreen t;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    const auto byte = static_cast<std::uint8_t>(i);
    t.screen.PutCell(i % kScreenColumns, i / kScreenColumns, byte, static_cast<std::uint8_t>(byte * 7));
  }
  ScreenRenderer renderer;
  ExpectOnlyOwnSequences(renderer.Render(t.screen));
}

TEST(ScreenRendererTest, CursorPlacedAndShown) {
  TestScreen t;
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  t.screen.GotoXY(5, 3);
  EXPECT_EQ("\x1b[3;5H", renderer.Render(t.screen));
  t.screen.SetCursorVisible(false);
  EXPECT_EQ("\x1b[?25l", renderer.Render(t.screen));
  t.screen.SetCursorVisible(false);
  EXPECT_EQ("", renderer.Render(t.screen));
  t.screen.SetCursorVisible(true);
  EXPECT_EQ("\x1b[?25h", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, InvalidateRedrawsEverything) {
  TestScreen t;
  t.Fill('q', 0x07);
  ScreenRenderer renderer;
  const std::string first = renderer.Render(t.screen);
  renderer.Invalidate();
  EXPECT_EQ(first, renderer.Render(t.screen));
}

TEST(ScreenRendererTest, LeaveBelowTheLastUsedRow) {
  TestScreen blank;
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[1;1H", LeaveSequence(blank.screen));

  TestScreen text;
  text.screen.PutCell(40, 2, 'x', 0x07);
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[3;1H\r\n", LeaveSequence(text.screen));

  // A coloured background shows even without characters.
  TestScreen status;
  status.screen.PutCell(0, 24, ' ', 0x1F);
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[25;1H\r\n", LeaveSequence(status.screen));
}

}  // namespace
}  // namespace tiva
