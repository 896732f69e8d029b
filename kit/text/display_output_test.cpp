// The bytes a caller receives and the local screen a sysop sees for a set
// of display files, compared with recordings kept in tests/display-output.
// The files hold ANSI art, AVATAR codes, backtick and control codes, codes
// cut by the 128-byte chunks of the output, nested displays and pauses, so
// that any change of the output path that alters a byte shows up here.
//
// To record the files anew (only when a change of output is meant), run
// the test with TIVA_RECORD_DISPLAY_OUTPUT=1 and look at the diff.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kit/core/program_end.h"
#include "kit/text/control_codes_testing.h"
#include "kit/text/display_file.h"
#include "platform/poll_waiter.h"
#include "platform/socket_link.h"

namespace tiva {
namespace {

constexpr std::size_t kChunk = 128;

// Filler up to `size` bytes, so that what is appended next starts exactly
// there: a code placed a few bytes before a multiple of 128 is cut in two
// by the output's chunks.
void PadTo(std::string& text, std::size_t size, char filler = '.') {
  if (text.size() < size) text.append(size - text.size(), filler);
}

// Appends `code` so that its first `before` bytes end one chunk and the
// rest begins the next, after the text has been padded with `filler`.
void AcrossChunk(std::string& text, std::string_view code, std::size_t before, char filler = '.') {
  const std::size_t boundary = (text.size() + before + kChunk - 1) / kChunk * kChunk;
  PadTo(text, boundary - before, filler);
  text += code;
}

std::string AnsiArt() {
  const char blocks[] = {'\xDB', '\xB2', '\xB1', '\xB0', ' ', '\xDC', '\xDF'};
  std::string art = "\x1b[2J\x1b[H";
  for (int line = 0; line < 14; ++line) {
    art += "\x1b[0;" + std::string(line % 2 == 0 ? "1;" : "") + "3" + std::to_string(1 + line % 7) + ";4" +
           std::to_string(line % 8) + "m";
    for (int i = 0; i < 60 - line; ++i) art += blocks[(line * 3 + i) % 7];
    art += "\x1b[0m\r\n";
  }
  // Sequences cut at every place they can be cut.
  AcrossChunk(art, "\x1b[1;33mcut after ESC", 1);
  AcrossChunk(art, "\x1b[0;36mcut after [", 2);
  AcrossChunk(art, "\x1b[1;35;44mcut in the numbers", 5);
  AcrossChunk(art, "\x1b[12;30Hcut before H", 7);
  art += "\x1b[s\x1b[20;1Hsaved\x1b[u restored\x1b[3Cright\x1b[2Aup\x1b[4Bdown\x1b[2Dleft";
  art += "\r\n\x1b[5;1H\x1b[2L\x1b[7minserted two lines\x1b[0m\x1b[8;1H\x1b[M\x1b[K";
  AcrossChunk(art, "\x1b[1;1H", 2, '\xB0');
  art += "\x1b[1;37;41m back at the top \x1b[0m\r\n";
  for (int i = 0; i < 3; ++i) art += std::string(79, '\xC4') + "\r\n";
  art += "\x1b[99;99Hcorner\x1b[0m";
  return art;
}

constexpr char kCtrlVChar = '\x16';
constexpr char kCtrlYChar = '\x19';

std::string Avatar(std::initializer_list<int> bytes) {
  std::string code;
  for (const int b : bytes) code += static_cast<char>(b);
  return code;
}

std::string AvatarScreen() {
  std::string avt = "\x0c";  // clear screen
  avt += Avatar({kCtrlVChar, 1, 0x1E}) + "yellow on blue " + Avatar({kCtrlVChar, 2}) + "blinking\r\n";
  avt += Avatar({kCtrlYChar, '\xCD', 70}) + "\r\n";
  avt += Avatar({kCtrlVChar, 8, 5, 20}) + "at row 5, column 20";
  avt += Avatar({kCtrlVChar, 25, 3}) + "-=*" + Avatar({12}) + "\r\n";
  AcrossChunk(avt, Avatar({kCtrlVChar, 1, 0x4F}) + "cut after Ctrl-V", 1);
  AcrossChunk(avt, Avatar({kCtrlVChar, 8, 10, 3}) + "cut inside a move", 3);
  AcrossChunk(avt, Avatar({kCtrlYChar, '#', 40}) + " cut repeat", 2);
  AcrossChunk(avt, Avatar({kCtrlVChar, 25, 4}) + "<()>" + Avatar({9}) + " cut pattern", 5);
  avt += Avatar({kCtrlVChar, 8, 12, 1}) + "line to cut" + Avatar({kCtrlVChar, 8, 12, 5}) + Avatar({kCtrlVChar, 7});
  avt += Avatar({kCtrlVChar, 8, 13, 1}) + "abcdef" + Avatar({kCtrlVChar, 8, 13, 3}) + Avatar({kCtrlVChar, 9}) + "XY";
  avt += Avatar({kCtrlVChar, 1, 7}) + Avatar({kCtrlVChar, 8, 14, 1}) + "abcdef" + Avatar({kCtrlVChar, 8, 14, 2});
  avt += Avatar({kCtrlVChar, 14}) + Avatar({kCtrlVChar, 3}) + Avatar({kCtrlVChar, 6}) + "u" + Avatar({kCtrlVChar, 4}) +
         Avatar({kCtrlVChar, 5}) + "d";
  avt += Avatar({kCtrlVChar, 8, 16, 10}) + Avatar({kCtrlVChar, 13, 0x2A, '+', 3, 12});
  avt += Avatar({kCtrlVChar, 8, 17, 30}) + Avatar({kCtrlVChar, 12, 0x17, 2, 8});
  avt += Avatar({kCtrlVChar, 10, 1, 2, 1, 6, 40}) + Avatar({kCtrlVChar, 11, 2, 15, 1, 20, 80});
  AcrossChunk(avt, Avatar({kCtrlVChar, 10, 1, 16, 5, 18, 60}) + "cut scroll", 4);
  avt += Avatar({kCtrlVChar, 8, 22, 1}) + Avatar({kCtrlVChar, 1, 0x0A}) + "the end" + Avatar({kCtrlVChar, 30}) + "!";
  return avt;
}

std::string CodesText() {
  std::string text = "`S:`A14:yellow `A9:blue `A7:grey ``double backtick`` `X10:moved `Y+1:down\r\n";
  text += "name: \x06"
          "A, node: \x0bW, prompt: \x0b]068 \x0b[1Ehex colour\x0b[07\r\n";
  text += "`D196,40:\r\n`C:\x06"
          "A in the middle\r\n";
  AcrossChunk(text, "`A12:backtick cut", 2);
  AcrossChunk(text,
              "\x06"
              "Acut Ctrl-F",
              1);
  AcrossChunk(text, "\x0bWcut Ctrl-K", 1);
  AcrossChunk(text, "\x0b[4Fcut hex colour\x0b[07", 3);
  // A centring code at the start of a chunk centres; one cut by a chunk
  // does not.
  AcrossChunk(text, "`C:centred at a chunk's start\r\n", 0);
  AcrossChunk(text, "`C:cut centring code\r\n", 2);
  text += "clear to the end\x0b\\ of line\r\n\x1a after Ctrl-Z `Z: not a code `A300:\r\n";
  text += "`H:high `L:low `B1:`F14:colours`E:\x07";
  return text;
}

std::string NestedOuter() {
  std::string text = "outer begins\r\n\x0b!INNER.ASC|outer again\r\n";
  AcrossChunk(text, "\x0b!INN", 5);
  text += "ER.ASC|";
  text += "outer after the cut name\r\n`A11:\x0b!MISSING.ASC|outer ends\r\n";
  return text;
}

std::string NestedInner() {
  std::string text = "  inner \x06"
                     "A `A13:coloured\r\n\x0b!INNERMOST.ASC|";
  AcrossChunk(text, "  inner's cut code `A10:green\r\n", 3, '-');
  return text;
}

std::string Numbered(int lines) {
  std::string text;
  for (int n = 1; n <= lines; ++n) {
    text += "Line " + std::to_string(n) + ": ";
    // A long line every seventh, which the pager counts twice.
    text += std::string(n % 7 == 0 ? 75 : 10 + n % 30, static_cast<char>('a' + n % 26)) + "\r\n";
  }
  return text;
}

struct DisplayOutputCase {
  std::string_view name;
  CodesTerminal terminal;
  std::string_view file;  // shown by this name, with stop key space
  Paging paging;
  std::vector<std::string> answers;  // to the More prompts, in order
  std::uint8_t result;
};

// Every case's files are written before any is shown.
void WriteDisplayFiles(const TempDir& dir) {
  dir.Write("ART.ANS", AnsiArt());
  dir.Write("SCREEN.AVT", AvatarScreen());
  dir.Write("CODES.ASC", CodesText());
  dir.Write("OUTER.ASC", NestedOuter());
  dir.Write("INNER.ASC", NestedInner());
  dir.Write("INNERMOST.ASC", "    innermost\r\n");
  dir.Write("LINES.ASC", Numbered(80));
}

const std::vector<DisplayOutputCase>& Cases() {
  static const std::vector<DisplayOutputCase> cases = {
      {"ansi_art", CodesTerminal::kAnsi, "ART.ANS", Paging::kOff, {}, kDisplayShown},
      {"avatar", CodesTerminal::kAvatar, "SCREEN.AVT", Paging::kOff, {}, kDisplayShown},
      {"codes_ansi", CodesTerminal::kAnsi, "CODES.ASC", Paging::kOff, {}, kDisplayShown},
      {"codes_plain", CodesTerminal::kPlain, "CODES.ASC", Paging::kOff, {}, kDisplayShown},
      {"nested", CodesTerminal::kAnsi, "OUTER.ASC", Paging::kOff, {}, kDisplayShown},
      {"paged", CodesTerminal::kAnsi, "LINES.ASC", Paging::kOn, {"Y", "\r", "="}, kDisplayShown},
      {"paged_stop", CodesTerminal::kAvatar, "LINES.ASC", Paging::kOn, {"y", "n"}, kDisplayAnswerStop},
  };
  return cases;
}

std::string RecordingDir() { return std::string(TIVA_SOURCE_DIR) + "/tests/display-output/"; }

bool Recording() {
  const char* record = std::getenv("TIVA_RECORD_DISPLAY_OUTPUT");
  return record != nullptr && std::string_view(record) == "1";
}

std::string ReadRecording(const std::string& name) {
  std::ifstream in(RecordingDir() + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteRecording(const std::string& name, const std::string& bytes) {
  std::ofstream out(RecordingDir() + name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The first place where two byte strings differ, with a little of both.
std::string FirstDifference(const std::string& expected, const std::string& got) {
  std::size_t at = 0;
  while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
  const auto around = [at](const std::string& s) {
    const std::size_t from = at < 16 ? 0 : at - 16;
    std::ostringstream hex;
    for (std::size_t i = from; i < s.size() && i < at + 16; ++i) {
      hex << (i == at ? "[" : "") << std::hex << (static_cast<unsigned>(s[i]) & 0xFF) << (i == at ? "] " : " ");
    }
    return hex.str();
  };
  std::ostringstream text;
  text << "sizes " << expected.size() << " and " << got.size() << ", first difference at byte " << at
       << "\n  expected: " << around(expected) << "\n  got:      " << around(got);
  return text.str();
}

// The local screen: the 4000 bytes of the text buffer, then the cursor's
// column and row and the current attribute.
std::string ScreenImage(const DeviceDoor& door) {
  const auto cells = door.t.screen.Cells();
  std::string image(cells.begin(), cells.end());
  image += static_cast<char>(door.t.screen.CursorColumn());
  image += static_cast<char>(door.t.screen.CursorRow());
  image += static_cast<char>(door.state.output.CurrentAttr);
  return image;
}

// A door whose caller answers each More prompt, once it is shown in full,
// with the next answer.
class DisplayOutputDoor {
 public:
  explicit DisplayOutputDoor(const DisplayOutputCase& c) : case_(c) {
    door_.SetTerminal(c.terminal);
    door_.state.files.ExitInfo.SetScreenLength(24);
    WriteDisplayFiles(door_.dir);
    const IoValue<std::string> current = door_.t.files.CurrentDirectory();
    start_dir_ = current.ok() ? current.value : "/";
    EXPECT_TRUE(door_.t.files.ChangeDirectory(door_.dir.path()).ok());
    door_.state.link.SendHook = [this](std::uint8_t ch) { shown_ += static_cast<char>(ch); };
    door_.on_poll = [this](int polls) {
      if (!answers_.empty() && shown_.ends_with("Continue? [Yes/no/=]") && shown_.size() != answered_at_) {
        answered_at_ = shown_.size();
        Answer(answers_.front());
        answers_.erase(answers_.begin());
      }
      // A display that waits for a key nobody sends would hang the run.
      if (polls > 1000000) Halt(99);
    };
    answers_ = c.answers;
  }
  ~DisplayOutputDoor() { (void)door_.t.files.ChangeDirectory(start_dir_); }
  DisplayOutputDoor(const DisplayOutputDoor&) = delete;
  DisplayOutputDoor& operator=(const DisplayOutputDoor&) = delete;

  // The caller's side of the link: the fake port's record unless a real
  // connection replaces it.
  std::function<void(const std::string&)> Answer = [this](const std::string& keys) { door_.t.serial.incoming += keys; };

  std::uint8_t Show() {
    door_.TakeSent();
    shown_.clear();
    return DisplayFile(door_.state, case_.file, " ", case_.paging);
  }

  CodesDoor& door() { return door_; }

 private:
  const DisplayOutputCase& case_;
  CodesDoor door_;
  std::vector<std::string> answers_;
  std::string shown_;
  std::size_t answered_at_ = 0;
  std::string start_dir_;
};

void CompareWithRecording(const std::string& name, const std::string& got, const std::string& what) {
  if (Recording()) {
    WriteRecording(name, got);
    return;
  }
  const std::string expected = ReadRecording(name);
  ASSERT_FALSE(expected.empty()) << "no recording " << RecordingDir() << name;
  EXPECT_TRUE(expected == got) << what << ": " << FirstDifference(expected, got);
}

TEST(DisplayOutputTest, TheCallerAndTheLocalScreenGetWhatWasRecorded) {
  for (const DisplayOutputCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    DisplayOutputDoor display(c);
    EXPECT_EQ(c.result, display.Show());
    CompareWithRecording(std::string(c.name) + ".caller", display.door().TakeSent(), "the caller's bytes");
    CompareWithRecording(std::string(c.name) + ".screen", ScreenImage(display.door()), "the local screen");
  }
}

// The caller on a real connection: what reaches the other end of it is the
// same as what the link was given.
class SocketCaller {
 public:
  SocketCaller() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) std::abort();
    reader_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        const ssize_t got = read(fds_[1], buffer, sizeof buffer);
        if (got <= 0) return;
        received_.append(buffer, static_cast<std::size_t>(got));
      }
    });
  }
  ~SocketCaller() {
    Close();
    close(fds_[1]);
  }
  SocketCaller(const SocketCaller&) = delete;
  SocketCaller& operator=(const SocketCaller&) = delete;

  int DoorEnd() const { return fds_[0]; }
  void Type(const std::string& keys) { (void)send(fds_[1], keys.data(), keys.size(), MSG_NOSIGNAL); }
  // Ends the connection and gives everything the caller received.
  std::string Close() {
    if (fds_[0] >= 0) close(fds_[0]);
    fds_[0] = -1;
    if (reader_.joinable()) reader_.join();
    return received_;
  }

 private:
  int fds_[2] = {-1, -1};
  std::thread reader_;
  std::string received_;
};

TEST(DisplayOutputTest, ACallerOnARealConnectionGetsTheSameBytes) {
  for (const DisplayOutputCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    SocketCaller caller;
    DisplayOutputDoor display(c);
    CodesDoor& door = display.door();
    // The waits really wait for the connection, on the fake clock's time.
    PollWaiter waiter;
    door.t.platform.waiter = &waiter;
    door.state.link.Port = std::make_unique<SocketLink>(caller.DoorEnd(), caller.DoorEnd());
    ASSERT_EQ(kDriverReady, door.state.link.Port->Init());
    display.Answer = [&caller](const std::string& keys) { caller.Type(keys); };
    EXPECT_EQ(c.result, display.Show());
    CloseLink(door.state);
    const std::string received = caller.Close();
    if (Recording()) continue;
    CompareWithRecording(std::string(c.name) + ".caller", received, "the caller's bytes");
    CompareWithRecording(std::string(c.name) + ".screen", ScreenImage(door), "the local screen");
  }
}

}  // namespace
}  // namespace tiva
