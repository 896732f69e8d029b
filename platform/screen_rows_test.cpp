// The screen's own rows and their publishing, against a plain model that
// works cell by cell on the 4000 bytes themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace tiva {
namespace {

// The PC text screen as simply as it can be written: every operation on
// the cells in place, one cell at a time.
class FlatScreen {
 public:
  std::array<std::uint8_t, kScreenBytes> cells{};
  TextWindow window;
  int column = 0;
  int row = 0;

  void Put(int c, int r, std::uint8_t ch, std::uint8_t attr) {
    if (c < 0 || c >= kScreenColumns || r < 0 || r >= kScreenRows) return;
    cells[At(c, r)] = ch;
    cells[At(c, r) + 1] = attr;
  }
  void SetWindow(TextWindow w) {
    if (w.left < 1 || w.top < 1 || w.right > kScreenColumns || w.bottom > kScreenRows || w.left > w.right ||
        w.top > w.bottom) {
      return;
    }
    window = w;
    column = w.left - 1;
    row = w.top - 1;
  }
  void GotoXY(int x, int y) {
    const int c = window.left - 2 + x;
    const int r = window.top - 2 + y;
    if (x < 1 || y < 1 || c > window.right - 1 || r > window.bottom - 1) return;
    column = c;
    row = r;
  }
  void Write(std::uint8_t ch, std::uint8_t attr) {
    if (ch == 7) return;
    if (ch == 8) {
      if (column > window.left - 1) --column;
    } else if (ch == 10) {
      NewLine(attr);
    } else if (ch == 13) {
      column = window.left - 1;
    } else {
      Put(column, row, ch, attr);
      if (++column > window.right - 1) {
        column = window.left - 1;
        NewLine(attr);
      }
    }
  }
  void Blank(int r, int from, std::uint8_t attr) {
    for (int c = from; c < window.right; ++c) Put(c, r, ' ', attr);
  }
  void Clear(std::uint8_t attr) {
    for (int r = window.top - 1; r < window.bottom; ++r) Blank(r, window.left - 1, attr);
    column = window.left - 1;
    row = window.top - 1;
  }
  void ClearToEnd(std::uint8_t attr) { Blank(row, column, attr); }
  // Rows from `from` to the window's bottom move up one; the bottom one is blanked.
  void Up(int from, std::uint8_t attr) {
    for (int r = from; r < window.bottom - 1; ++r) CopyRow(r + 1, r);
    Blank(window.bottom - 1, window.left - 1, attr);
  }
  void Down(int from, std::uint8_t attr) {
    for (int r = window.bottom - 1; r > from; --r) CopyRow(r - 1, r);
    Blank(from, window.left - 1, attr);
  }
  void NewLine(std::uint8_t attr) {
    if (row < window.bottom - 1) {
      ++row;
    } else {
      Up(window.top - 1, attr);
    }
  }

 private:
  static int At(int c, int r) { return (r * kScreenColumns + c) * 2; }
  void CopyRow(int from, int to) {
    for (int c = window.left - 1; c < window.right; ++c) {
      cells[At(c, to)] = cells[At(c, from)];
      cells[At(c, to) + 1] = cells[At(c, from) + 1];
    }
  }
};

// One operation, done on both.
struct Step {
  std::string name;
  std::function<void(Screen&)> screen;
  std::function<void(FlatScreen&)> model;
};

Step Text(const std::string& text, std::uint8_t attr) {
  return {"text " + std::to_string(text.size()), [=](Screen& s) { s.WriteText(text, attr); },
          [=](FlatScreen& m) {
            for (const char ch : text) m.Write(static_cast<std::uint8_t>(ch), attr);
          }};
}
Step Char(std::uint8_t ch, std::uint8_t attr) {
  return {"char " + std::to_string(ch), [=](Screen& s) { s.WriteChar(ch, attr); },
          [=](FlatScreen& m) { m.Write(ch, attr); }};
}
Step Window(TextWindow w) {
  return {"window", [=](Screen& s) { s.SetWindow(w); }, [=](FlatScreen& m) { m.SetWindow(w); }};
}
Step Goto(int x, int y) {
  return {"goto", [=](Screen& s) { s.GotoXY(x, y); }, [=](FlatScreen& m) { m.GotoXY(x, y); }};
}
Step Insert(std::uint8_t attr) {
  return {"insert line", [=](Screen& s) { s.InsertLine(attr); }, [=](FlatScreen& m) { m.Down(m.row, attr); }};
}
Step Delete(std::uint8_t attr) {
  return {"delete line", [=](Screen& s) { s.DeleteLine(attr); }, [=](FlatScreen& m) { m.Up(m.row, attr); }};
}
Step Clear(std::uint8_t attr) {
  return {"clear", [=](Screen& s) { s.ClearWindow(attr); }, [=](FlatScreen& m) { m.Clear(attr); }};
}
Step ClearToEnd(std::uint8_t attr) {
  return {"clear to end", [=](Screen& s) { s.ClearToEndOfLine(attr); }, [=](FlatScreen& m) { m.ClearToEnd(attr); }};
}
Step Cell(int c, int r, std::uint8_t ch, std::uint8_t attr) {
  return {"cell", [=](Screen& s) { s.PutCell(c, r, ch, attr); }, [=](FlatScreen& m) { m.Put(c, r, ch, attr); }};
}
// A publish in the middle must change nothing of what follows.
Step Publish() {
  return {"publish", [](Screen& s) { s.Publish(); }, [](FlatScreen&) {}};
}

// Distinct rows: a row that lands in the wrong place shows.
std::vector<Step> FillRows() {
  std::vector<Step> steps;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      steps.push_back(Cell(c, r, static_cast<std::uint8_t>('A' + (r + c) % 26), static_cast<std::uint8_t>(r + 1)));
    }
  }
  return steps;
}

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

std::string Lines(int count, int length) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < length; ++k) text += static_cast<char>('a' + (i * 7 + k) % 26);
    text += "\r\n";
  }
  return text;
}

// Compares everything a reader can see: the published bytes, the cells
// through the screen and the cursor.
void ExpectSame(const Screen& screen, const FlatScreen& model, const std::string& name) {
  ASSERT_TRUE(std::ranges::equal(screen.Cells(), model.cells)) << name;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const int at = (r * kScreenColumns + c) * 2;
      ASSERT_EQ(screen.CharAt(c, r), model.cells[at]) << name << " at " << c << "," << r;
      ASSERT_EQ(screen.AttrAt(c, r), model.cells[at + 1]) << name << " at " << c << "," << r;
    }
  }
  EXPECT_EQ(screen.CursorColumn(), model.column) << name;
  EXPECT_EQ(screen.CursorRow(), model.row) << name;
}

TEST(ScreenRows, MixedSequencesPublishWhatThePlainModelMakes) {
  const TextWindow partial{11, 4, 50, 12};
  const TextWindow full_width_band{1, 3, 80, 20};
  struct Case {
    std::string name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"scrolling the whole screen", Then(FillRows(), {Goto(1, 25), Text(Lines(30, 70), 0x1E)})},
      {"scrolling a full-width band", Then(FillRows(), {Window(full_width_band), Goto(1, 18), Text(Lines(9, 40), 3)})},
      {"scrolling a partial window",
       Then(FillRows(), {Window(partial), Goto(1, 8), Text(Lines(5, 45), 0x4F), Char('\n', 2)})},
      {"wrapping at the right edge and scrolling at the bottom",
       Then(FillRows(), {Goto(75, 25), Text(std::string(200, 'w'), 5), Window(partial), Goto(38, 9),
                         Text(std::string(130, 'p'), 6)})},
      {"insert and delete line, full width", Then(FillRows(), {Goto(1, 5), Insert(0x11), Insert(0x12), Goto(1, 1),
                                                               Delete(0x13), Goto(1, 25), Insert(0x14), Delete(0x15)})},
      {"insert and delete line in windows",
       Then(FillRows(), {Window(partial), Goto(3, 2), Insert(0x21), Delete(0x22), Goto(1, 9), Insert(0x23),
                         Window(full_width_band), Goto(1, 4), Delete(0x24), Insert(0x25), Goto(1, 18), Delete(0x26)})},
      {"a window change between scrolls",
       Then(FillRows(),
            {Goto(1, 25), Text(Lines(3, 10), 1), Publish(), Window(partial), Text(Lines(12, 60), 2), Window({}),
             Goto(1, 25), Text(Lines(4, 79), 3), Window(full_width_band), Goto(5, 18), Text(Lines(2, 5), 4)})},
      {"clearing and control characters",
       Then(FillRows(), {Window(partial), Clear(0x30), Text("ab\bc\rd\a\ne", 0x31), ClearToEnd(0x32), Window({}),
                         Goto(70, 12), ClearToEnd(0x33), Publish(), Cell(0, 0, 'Z', 0x34), Cell(80, 0, 'X', 1)})},
      {"publishing between every step",
       Then(FillRows(), {Publish(), Goto(1, 25), Char('\n', 1), Publish(), Char('\n', 2), Publish(), Insert(3),
                         Publish(), Goto(80, 25), Char('x', 4), Publish()})},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, kScreenBytes> bytes{};
    Screen screen(bytes);
    FlatScreen model;
    for (const Step& step : c.steps) {
      step.screen(screen);
      step.model(model);
    }
    ExpectSame(screen, model, c.name);
  }
}

TEST(ScreenRows, LongRandomSequencesPublishWhatThePlainModelMakes) {
  std::mt19937 random(22);  // fixed: a failure repeats
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int run = 0; run < 40; ++run) {
    std::array<std::uint8_t, kScreenBytes> bytes{};
    Screen screen(bytes);
    FlatScreen model;
    for (int i = 0; i < 300; ++i) {
      const auto attr = static_cast<std::uint8_t>(pick(0, 255));
      Step step = Publish();
      switch (pick(0, 9)) {
        case 0: {
          const int left = pick(1, 80);
          const int top = pick(1, 25);
          // Mostly full width, where rows turn rather than move.
          step = pick(0, 1) == 0 ? Window({1, top, 80, pick(top, 25)})
                                 : Window({left, top, pick(left, 80), pick(top, 25)});
          break;
        }
        case 1:
          step = Goto(pick(0, 81), pick(0, 26));
          break;
        case 2:
          step = Insert(attr);
          break;
        case 3:
          step = Delete(attr);
          break;
        case 4:
          step = pick(0, 3) == 0 ? Clear(attr) : ClearToEnd(attr);
          break;
        case 5:
          step = Cell(pick(-1, 80), pick(-1, 25), static_cast<std::uint8_t>(pick(0, 255)), attr);
          break;
        case 6:
          step = Char(static_cast<std::uint8_t>(pick(0, 3) == 0 ? "\a\b\n\r"[pick(0, 3)] : pick(0, 255)), attr);
          break;
        case 7:
          break;  // a publish
        default: {
          std::string text;
          for (int k = pick(0, 200); k > 0; --k) {
            // Low characters that are shown sit among those that move the cursor.
            text += static_cast<char>(pick(0, 9) == 0 ? "\a\b\n\r"[pick(0, 3)] : pick(0, 255));
          }
          step = Text(text, attr);
          break;
        }
      }
      step.screen(screen);
      step.model(model);
    }
    ExpectSame(screen, model, "run " + std::to_string(run));
  }
}

TEST(ScreenRows, TheBytesChangeOnlyWhenPublished) {
  std::array<std::uint8_t, kScreenBytes> bytes{};
  Screen screen(bytes);
  screen.GotoXY(1, 25);
  screen.WriteText("bottom\r\n", 7);
  EXPECT_EQ(screen.CharAt(0, 23), 'b');
  EXPECT_EQ(bytes[23 * 160], 0) << "not yet published";
  screen.Publish();
  EXPECT_EQ(bytes[23 * 160], 'b');
  EXPECT_EQ(bytes[24 * 160], ' ');
  // The first PublishSoon publishes, and one after a change of a row or
  // two; after a scroll it may wait its turn.
  std::array<std::uint8_t, kScreenBytes> other{};
  Screen soon(other);
  soon.PutCell(0, 0, 'S', 7);
  soon.PublishSoon();
  EXPECT_EQ(other[0], 'S');
  soon.PutCell(1, 0, 'T', 7);
  soon.PublishSoon();
  EXPECT_EQ(other[2], 'T') << "a row costs little and goes at once";
  soon.GotoXY(1, 25);
  soon.WriteText("\r\nscrolled", 7);
  soon.PublishSoon();  // may wait its turn
  EXPECT_EQ(soon.Cells()[24 * 160], 's') << "a reader of the cells sees them at once";
}

TEST(ScreenRows, StartsFromTheBytesAndTakesThemBackOnReload) {
  std::array<std::uint8_t, kScreenBytes> bytes{};
  bytes[0] = 'O';
  bytes[1] = 0x1F;
  Screen screen(bytes);
  EXPECT_EQ(screen.CharAt(0, 0), 'O');
  EXPECT_EQ(screen.AttrAt(0, 0), 0x1F);
  // Rows turned by scrolls, then another program writes the bytes.
  screen.GotoXY(1, 25);
  screen.WriteText("\n\n\n", 7);
  screen.Publish();
  bytes[2 * 80 * 2 + 4] = 'P';
  const std::uint64_t before = screen.ChangeCount();
  screen.Reload();
  EXPECT_EQ(screen.CharAt(2, 2), 'P');
  EXPECT_GT(screen.ChangeCount(), before) << "a renderer draws it";
  screen.WriteText("x", 7);
  EXPECT_EQ(screen.Cells()[2 * 80 * 2 + 4], 'P');
  EXPECT_EQ(screen.Cells()[24 * 160], 'x');
}

TEST(ScreenRows, TheLastScreenIsPublishedAtTheEnd) {
  std::array<std::uint8_t, kScreenBytes> bytes{};
  {
    Screen screen(bytes);
    screen.GotoXY(1, 25);
    screen.WriteText("last\nline", 7);
  }
  EXPECT_EQ(bytes[23 * 160], 'l');
  EXPECT_EQ(bytes[24 * 160 + 8], 'l');
}

}  // namespace
}  // namespace tiva
