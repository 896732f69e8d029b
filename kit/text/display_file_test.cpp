#include "kit/text/display_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/term/door_device_testing.h"
#include "kit/text/ral_format.h"
#include "kit/text/stop_keys.h"
#include "platform/testing/forwarding_files.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

// The real files, with every open and close written down.
class RecordingFiles : public ForwardingFiles {
 public:
  explicit RecordingFiles(Files& files) : ForwardingFiles(files) {}

  // The path and mode are noted whether or not the open succeeds, which is how a test sees the
  // names that were tried in vain. The balance in open_now grows for a success alone, since a
  // failed open leaves nothing to close.
  IoValue<FileHandle> Open(std::string_view path, std::uint8_t mode) override {
    const IoValue<FileHandle> opened = inner_.Open(path, mode);
    opens.push_back(std::string(path));
    modes.push_back(mode);
    if (opened.ok()) ++open_now;
    return opened;
  }
  // Counts down before forwarding and whatever the result, so a handle closed twice drives the
  // balance below zero and fails a test that expects 0.
  IoResult Close(FileHandle file) override {
    --open_now;
    return inner_.Close(file);
  }

  std::vector<std::string> opens;  // every path asked for, in order
  // Runs parallel to opens until Show clears opens; the modes keep piling up for the whole test.
  std::vector<std::uint8_t> modes;
  int open_now = 0;  // opened and not yet closed
};

// Bits to be combined: a RIP caller with ANSI is 4 | 1 = 5. Combinations are no enumerators, so
// they are passed on as plain unsigned values.
enum Caller : unsigned { kPlain = 0, kAnsi = 1, kAvatar = 2, kRip = 4 };

// Must match the end of the built-in prompt as sent: AnswerPrompts waits for these 20 characters
// before it types, and PromptErased takes back the same number.
constexpr std::string_view kQuestion = "Continue? [Yes/no/=]";

// What the caller receives for the default More prompt and for taking it
// away again (the colour codes are left to the expander, absent here).
std::string PromptShown() { return "`A7:" + std::string(kQuestion); }
// The attribute is written in decimal, so 0x1E gives `A30: here. Backspace, space, backspace
// blanks one cell and leaves the cursor on it, once per character of the question.
std::string PromptErased(int attr = 7) {
  std::string out = "`A" + std::to_string(attr) + ":";
  for (std::size_t i = 0; i < kQuestion.size(); ++i) out += "\b \b";
  return out;
}

// Lines `first` to `last` of a numbered text, each ending in CR LF.
std::string Lines(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += "Line " + std::to_string(n) + "\r\n";
  return text;
}

// Holds the door, the scratch directories and the caller's scripted answers. GoogleTest builds a
// fresh object for each test, so hooks and state set in one test do not reach the next.
class DisplayFileTest : public ::testing::Test {
 protected:
  DisplayFileTest() {
    // The four places searched for a bare name: language, program, current and BBS text directory.
    for (const char* name : {"LANG", "PROG", "CWD", "BBS"}) dir.MakeDir(name);
    door.t.platform.files = &files;
    door.state.text.Language.LanguageInfo.SetTextPath(dir.Path("LANG"));
    // Unlike the other two paths this one carries its own trailing slash, which is why the
    // attempts read PROG/quibo.TVA but LANG\quibo.TVA.
    door.state.files.ProgramDir = dir.Path("PROG") + "/";
    door.state.files.ConfigRa.SetTextFilesDir(dir.Path("BBS"));
    door.state.files.ExitInfo.SetScreenLength(24);
    // The working directory belongs to the whole process, so it is remembered here and restored by
    // the destructor before the members, the scratch directory among them, are destroyed.
    const IoValue<std::string> current = files.CurrentDirectory();
    EXPECT_TRUE(current.ok());
    start_dir = current.value;
    EXPECT_TRUE(files.ChangeDirectory(dir.Path("CWD")).ok());
    // A display that waits for a key nobody sends would hang the run.
    door.on_poll = [](int polls) {
      if (polls > 100000) Halt(99);
    };
  }
  ~DisplayFileTest() override {
    CloseLanguage();
    (void)files.ChangeDirectory(start_dir);
  }

  // Sets or clears all three flags on every call, so a case in a loop inherits nothing from the
  // one before. For kRip | kAnsi, ANSI is on, AVATAR off and RIP 1.
  void SetCaller(unsigned caller) {
    door.state.output.AnsiOn = (caller & kAnsi) != 0;
    door.state.output.AvatarOn = (caller & kAvatar) != 0;
    door.state.files.ExitInfo.SetRipOn((caller & kRip) != 0 ? 1 : 0);
  }

  // The default name has no extension, so the full search runs. Output and paths left from earlier
  // calls are dropped first; what a test then reads from TakeSent and Attempts belongs to this
  // display.
  std::uint8_t Show(std::string_view stop_keys = " ", Paging paging = Paging::kOff, std::string_view name = "quibo") {
    door.TakeSent();
    files.opens.clear();
    return DisplayFile(door.state, name, stop_keys, paging);
  }

  // The caller answers each More prompt, once it is shown in full, with
  // the next of `answers` (keys typed earlier would be lost to the stop
  // check of the output).
  void AnswerPrompts(std::vector<std::string> answers, const std::string& question = std::string(kQuestion)) {
    answers_ = std::move(answers);
    // The question is captured by value because the hook outlives this call. Assigning the hook
    // also replaces the constructor's one, so the limit on polls is repeated inside.
    door.on_poll = [this, question](int polls) {
      const std::string& sent = door.t.serial.sent;
      // Polling goes on after an answer while the sent bytes still end in the question. Comparing
      // the size with that of the last answered prompt keeps one prompt from using up two answers.
      if (!answers_.empty() && sent.ends_with(question) && sent.size() != answered_at_) {
        answered_at_ = sent.size();
        // One answer may hold several keys, which then arrive together.
        door.t.serial.incoming += answers_.front();
        answers_.erase(answers_.begin());
      }
      if (polls > 100000) Halt(99);
    };
  }

  // The paths asked for, with the scratch directory left out.
  std::vector<std::string> Attempts() const {
    std::vector<std::string> shown;
    // The slash is part of the prefix, so a file in the language directory shows as
    // LANG\quibo.TVA. Paths tried in the current directory are relative and stay as they are.
    const std::string root = dir.path() + "/";
    for (const std::string& path : files.opens) {
      shown.push_back(path.starts_with(root) ? path.substr(root.size()) : path);
    }
    return shown;
  }

  // A language file whose More prompt is `more`, opened as LoadLanguage
  // leaves it.
  void UseMorePrompt(std::string_view more, std::uint8_t attr = 0) {
    // Prompt numbers count from 1, so a table of kMorePromptNumber entries has the More prompt in
    // its last slot and empty prompts before it.
    std::vector<RalPrompt> prompts(kMorePromptNumber);
    prompts[kMorePromptNumber - 1] = RalPrompt{attr, more};
    const std::optional<std::string> ral = BuildRalFile(prompts);
    ASSERT_TRUE(ral.has_value());
    dir.Write("TEST.RAL", *ral);
    // Opened through the recorder, so open_now stays at 1 or more until CloseLanguage; a test that
    // calls this helper cannot expect 0 after its display.
    const IoValue<FileHandle> file = files.Open(dir.Path("TEST.RAL"), open_mode::kRead | open_mode::kDenyWrite);
    ASSERT_TRUE(file.ok());
    door.state.text.Language.ral_file = file.value;
    door.state.text.Language.ral_open = true;
    door.state.text.Language.RalPromptCount = kMorePromptNumber;
  }
  // Does nothing to the file when none is open, so the destructor can call it after every test.
  // Clearing the flag keeps a second call from closing the same handle again.
  void CloseLanguage() {
    if (door.state.text.Language.ral_open) (void)files.Close(door.state.text.Language.ral_file);
    door.state.text.Language.ral_open = false;
    door.state.text.Language.RalPromptCount = 0;
  }

  DeviceDoor door;
  TempDir dir;
  // Initialised from a member of door, so door has to be declared before it.
  RecordingFiles files{door.t.files};
  std::string start_dir;

 private:
  std::vector<std::string> answers_;
  // Size of the sent bytes at the last prompt answered. Zero matches no prompt, since a shown
  // question has at least one byte.
  std::size_t answered_at_ = 0;
};

// --- finding the file -----------------------------------------------------

struct SearchCase {
  std::string_view what;
  unsigned caller;
  std::vector<std::string> present;  // each file holds its own name
  std::string_view shown;            // empty: none is found
};

// Each file contains its own path, so the bytes sent tell which candidate was chosen. Names in
// mixed case, such as PROG/QUIBO.ANS found for quibo, also show that the search ignores case.
TEST_F(DisplayFileTest, TheVersionShownDependsOnTheCallersTerminalAndTheDirectory) {
  const SearchCase cases[] = {
      {".TVA first for ANSI", kAnsi, {"LANG/quibo.TVA", "LANG/quibo.ANS", "LANG/quibo.ASC"}, "LANG/quibo.TVA"},
      {"ANSI before ASCII", kAnsi, {"LANG/quibo.ANS", "LANG/quibo.ASC"}, "LANG/quibo.ANS"},
      {"AVATAR before ANSI", kAnsi | kAvatar, {"LANG/quibo.AVT", "LANG/quibo.ANS"}, "LANG/quibo.AVT"},
      {"AVATAR without ANSI", kAvatar, {"PROG/quibo.ANS", "PROG/quibo.AVT"}, "PROG/quibo.AVT"},
      {"plain gets ASCII over .TVA", kPlain, {"LANG/quibo.TVA", "LANG/quibo.ASC"}, "LANG/quibo.ASC"},
      {"plain keeps .TVA", kPlain, {"LANG/quibo.TVA"}, "LANG/quibo.TVA"},
      {"RIP over .TVA", kRip | kAnsi, {"LANG/quibo.TVA", "LANG/quibo.RIP"}, "LANG/quibo.RIP"},
      {"RIP keeps .TVA", kRip | kAnsi, {"LANG/quibo.TVA"}, "LANG/quibo.TVA"},
      {"no RIP outside", kRip | kAnsi, {"PROG/quibo.RIP", "PROG/quibo.ANS"}, "PROG/quibo.ANS"},
      {"language ASCII over program ANSI", kAnsi, {"LANG/quibo.ASC", "PROG/quibo.ANS"}, "LANG/quibo.ASC"},
      {".TVA for everyone", kPlain, {"PROG/quibo.TVA", "PROG/quibo.ASC"}, "PROG/quibo.TVA"},
      {"program before current", kAnsi, {"PROG/QUIBO.ANS", "CWD/quibo.TVA"}, "PROG/QUIBO.ANS"},
      {"current before BBS", kPlain, {"CWD/Quibo.Asc", "BBS/quibo.asc"}, "CWD/Quibo.Asc"},
      {"BBS directory last", kAnsi, {"BBS/quibo.ans"}, "BBS/quibo.ans"},
      {"the bare name", kAnsi, {"CWD/QUIBO"}, "CWD/QUIBO"},
      {"ANSI is not for plain callers", kPlain, {"LANG/quibo.ANS", "BBS/quibo.ans"}, ""},
      {"ANSI is not for AVATAR callers", kAvatar, {"LANG/quibo.ANS"}, ""},
  };
  for (const SearchCase& c : cases) {
    // A fresh tree for each case; a file left by an earlier case would otherwise be found by a
    // later one. The door's three paths and the working directory are moved to it below.
    TempDir root;
    door.state.text.Language.LanguageInfo.SetTextPath(root.Path("LANG"));
    door.state.files.ProgramDir = root.Path("PROG") + "/";
    door.state.files.ConfigRa.SetTextFilesDir(root.Path("BBS"));
    for (const char* name : {"LANG", "PROG", "CWD", "BBS"}) root.MakeDir(name);
    ASSERT_TRUE(files.ChangeDirectory(root.Path("CWD")).ok());
    for (const std::string& name : c.present) root.Write(name, name);
    SetCaller(c.caller);

    const std::uint8_t result = Show();
    EXPECT_EQ(c.shown.empty() ? kDisplayNotFound : kDisplayShown, result) << c.what;
    EXPECT_EQ(c.shown, door.TakeSent()) << c.what;
    EXPECT_EQ(0, files.open_now) << c.what << ": every file opened is closed again";
  }
}

// Four directories with three extensions each and then the bare name make 13 attempts. Nothing
// exists, so no attempt ends the search early.
TEST_F(DisplayFileTest, AnAnsiCallerTriesThreeNamesInEachDirectoryThenTheBareName) {
  SetCaller(kAnsi);
  EXPECT_EQ(kDisplayNotFound, Show());
  const std::vector<std::string> expected = {"LANG\\quibo.TVA",
                                             "LANG\\quibo.ANS",
                                             "LANG\\quibo.ASC",
                                             "PROG/quibo.TVA",
                                             "PROG/quibo.ANS",
                                             "PROG/quibo.ASC",
                                             "quibo.TVA",
                                             "quibo.ANS",
                                             "quibo.ASC",
                                             "BBS\\quibo.TVA",
                                             "BBS\\quibo.ANS",
                                             "BBS\\quibo.ASC",
                                             "quibo"};
  EXPECT_EQ(expected, Attempts());
  for (const std::uint8_t mode : files.modes) EXPECT_EQ(0x20, mode) << "read, others denied writing";
  EXPECT_EQ("", door.TakeSent());
  EXPECT_FALSE(door.state.text.Display.DisplayActive);
}

// The sixth attempt succeeds, so the current and BBS directories are not touched. In the language
// directory a find does not end the search in the same way, as the next test shows.
TEST_F(DisplayFileTest, TheSearchStopsAtTheFirstFileOutsideTheLanguageDirectory) {
  SetCaller(kAnsi);
  dir.Write("PROG/quibo.ASC", "x");
  EXPECT_EQ(kDisplayShown, Show());
  const std::vector<std::string> expected = {"LANG\\quibo.TVA", "LANG\\quibo.ANS", "LANG\\quibo.ASC",
                                             "PROG/quibo.TVA",  "PROG/quibo.ANS",  "PROG/quibo.ASC"};
  EXPECT_EQ(expected, Attempts());
}

// Three files match in turn and the last one found is sent. A balance of 0 afterwards proves that
// the two handles it replaced were closed as well.
TEST_F(DisplayFileTest, ALaterFindInTheLanguageDirectoryClosesTheEarlierOne) {
  SetCaller(kRip);
  dir.Write("LANG/quibo.TVA", "tva");
  dir.Write("LANG/quibo.RIP", "rip");
  dir.Write("LANG/quibo.ASC", "asc");
  EXPECT_EQ(kDisplayShown, Show());
  EXPECT_EQ("asc", door.TakeSent()) << "a RIP caller without ANSI or AVATAR is a plain caller there";
  EXPECT_EQ(0, files.open_now);
}

// PROG\menu has no dot, but its separator is enough to switch the search off: PROG/menu.ans exists
// and is still not found.
TEST_F(DisplayFileTest, ANameWithADotOrAPathIsOpenedOnlyAsGiven) {
  SetCaller(kAnsi);
  dir.Write("CWD/Menu.Ans", "menu");
  dir.Write("PROG/menu.ans", "other");
  EXPECT_EQ(kDisplayShown, Show(" ", Paging::kOff, "menu.ANS"));
  EXPECT_EQ("menu", door.TakeSent());
  EXPECT_EQ(std::vector<std::string>{"menu.ANS"}, Attempts());

  EXPECT_EQ(kDisplayNotFound, Show(" ", Paging::kOff, "PROG\\menu"));
  EXPECT_EQ(std::vector<std::string>{"PROG\\menu"}, Attempts()) << "no extension is added to a path";
  EXPECT_EQ(kDisplayShown, Show(" ", Paging::kOff, dir.Path("PROG/MENU.ANS")));
  EXPECT_EQ("other", door.TakeSent());
}

// --- sending ------------------------------------------------------------

TEST_F(DisplayFileTest, TheFileGoesOutByteForByteInChunksOf128) {
  std::string bytes;
  // The filler runs from byte 32 to 121 and so includes a backtick followed by a letter, which
  // must pass unchanged like the escape sequences after it. With them the file has 316 bytes: two
  // full chunks and one of 60, hence at least three polls.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(32 + i % 90);
  bytes += "\x1b[1;31mred\x1b[0m\r\n";
  dir.Write("PROG/quibo.ANS", bytes);
  door.state.files.ExitInfo.SetScreenLength(2);  // no paging asked for: no pause
  const int polls = door.polls;
  EXPECT_EQ(kDisplayShown, Show());
  EXPECT_EQ(bytes, door.TakeSent());
  EXPECT_GE(door.polls - polls, 3) << "one poll at least per chunk";
  EXPECT_EQ(0, files.open_now);
}

TEST_F(DisplayFileTest, ASpaceEndsADisplayWithoutPagingAndIsItsResult) {
  std::string bytes;
  // Each line is 126 letters plus CR LF, exactly one chunk, for 12800 bytes in all. The space
  // comes at poll 30, early enough that less than half may go out.
  for (int i = 0; i < 100; ++i) bytes += std::string(126, static_cast<char>('a' + i % 26)) + "\r\n";
  dir.Write("PROG/quibo.ANS", bytes);
  door.t.serial.calls.clear();
  door.on_poll = [this](int polls) {
    if (polls == 30) door.t.serial.incoming = " ";
  };
  EXPECT_EQ(' ', Show(" "));
  const std::string sent = door.TakeSent();
  EXPECT_LT(sent.size(), bytes.size() / 2);
  // What did go out must be an unbroken beginning of the file: stopping may cut the text short but
  // not skip a part of it.
  EXPECT_EQ(bytes.substr(0, sent.size()), sent);
  EXPECT_NE(std::find(door.t.serial.calls.begin(), door.t.serial.calls.end(), "PurgeOutput"), door.t.serial.calls.end())
      << "the modem's buffer is purged";
  EXPECT_TRUE(door.state.text.StopKeys.empty());
  EXPECT_TRUE(door.state.keys.RemoteKeys.empty());
  EXPECT_FALSE(door.state.text.Display.DisplayActive);
  EXPECT_EQ(0, files.open_now);
}

TEST_F(DisplayFileTest, AnotherKeyIsLostAndTheDisplayGoesOnToItsEnd) {
  dir.Write("PROG/quibo.ANS", std::string(1000, 'z'));
  door.on_poll = [this](int polls) {
    if (polls == 5) door.t.serial.incoming = "x";
  };
  EXPECT_EQ(kDisplayShown, Show("sS"));
  EXPECT_EQ(std::string(1000, 'z'), door.TakeSent());
}

TEST_F(DisplayFileTest, AKeyThatIsNoStopKeyCostsTheDisplayNothingAfterItIsLost) {
  dir.Write("PROG/quibo.ANS", std::string(20000, 'z'));
  // Counts the polls of one complete display with the given keys already waiting, and checks that
  // the whole file went out and the keys were taken.
  const auto polls_for = [this](std::string_view waiting) {
    door.t.serial.incoming = waiting;
    const int before = door.polls;
    EXPECT_EQ(kDisplayShown, Show("sS")) << waiting;
    EXPECT_EQ(std::string(20000, 'z'), door.TakeSent()) << waiting;
    EXPECT_TRUE(door.t.serial.incoming.empty()) << waiting;
    return door.polls - before;
  };
  const int without_key = polls_for("");
  // The key is taken by the first look and lost; every later look finds
  // nothing, as without it. (A caller's key is read one poll, taken the
  // next.)
  EXPECT_LE(polls_for("x"), without_key + 2);
  // The file's look, the device's look and the two transfers of each
  // 128-byte statement (the full buffer and the statement's end).
  EXPECT_LE(without_key, (20000 / 128 + 1) * 4 + 10)
      << "a few polls per chunk (and some at the end), not one per character";
}

// With an empty stop key list the waiting keys do not cut the text short. The first becomes the
// result and the w behind it is thrown away.
TEST_F(DisplayFileTest, WithoutStopKeysAKeyStillWaitingAtTheEndIsTheResult) {
  dir.Write("PROG/LockOut.ASC", "locked");
  SetCaller(kPlain);
  door.t.keyboard.Type("qw");
  EXPECT_EQ('q', Show("", Paging::kOff, "LockOut"));
  EXPECT_EQ("locked", door.TakeSent());
  EXPECT_TRUE(door.state.keys.LocalKeys.empty()) << "the other keys are discarded";
  EXPECT_TRUE(door.t.keyboard.keys.empty());
}

TEST_F(DisplayFileTest, TheEndWaitsForTheModemUntilAStopKeyComes) {
  dir.Write("PROG/quibo.ANS", "text!");
  door.state.MultitaskerPresent = true;
  // The modem holds the file's last byte until the caller's key purges it.
  door.state.link.SendHook = [this](std::uint8_t ch) {
    if (ch == '!') door.t.serial.transmit_empty = false;
  };
  int waits = 0;
  door.t.waiter.on_wait = [&] {
    // The fifth wait brings the stop key. The modem is reported empty only after the purge that
    // follows, so the display cannot end by the output draining on its own.
    if (++waits == 5) door.t.serial.incoming = " ";
    if (door.t.serial.calls.back() == "PurgeOutput") door.t.serial.transmit_empty = true;
  };
  EXPECT_EQ(' ', Show(" "));
  EXPECT_GE(waits, 5) << "the wait sleeps between looks until the key comes";
  EXPECT_EQ("PurgeOutput", door.t.serial.calls.back());
}

TEST_F(DisplayFileTest, TheEndLooksAtTheModemAgainSoonAfterTheLastByte) {
  for (const std::string_view stop_keys : {" ", ""}) {
    dir.Write("PROG/quibo.ANS", "text!");
    door.state.MultitaskerPresent = true;
    door.state.link.SendHook = [this](std::uint8_t ch) {
      if (ch == '!') door.t.serial.transmit_empty = false;
    };
    door.t.waiter.calls.clear();
    door.t.waiter.on_wait = [this] {
      if (door.t.waiter.calls.size() == 3) door.t.serial.transmit_empty = true;
    };
    EXPECT_EQ(kDisplayShown, Show(stop_keys));
    std::vector<std::int64_t> timeouts;
    for (const FakeWaiter::Call& call : door.t.waiter.calls) timeouts.push_back(call.timeout_us);
    // The output usually leaves within a fraction of a millisecond: waiting
    // a whole tick would make every display end late.
    EXPECT_EQ((std::vector<std::int64_t>{100, 200, 400}), timeouts) << "stop keys \"" << stop_keys << "\"";
  }
}

// If the failed search left DisplayActive set, the second call would count as nested and leave the
// stop keys alone, and the waiting space would not end it.
TEST_F(DisplayFileTest, ASecondDisplayAfterOneThatFoundNothingIsTopLevel) {
  EXPECT_EQ(kDisplayNotFound, Show(" ", Paging::kOff, "missing"));
  EXPECT_FALSE(door.state.text.Display.DisplayActive);
  dir.Write("PROG/quibo.ANS", std::string(500, 'q'));
  door.t.serial.incoming = " ";
  EXPECT_EQ(' ', Show(" "));
  EXPECT_TRUE(door.state.text.StopKeys.empty());
}

// The outer display is imitated by its flag, stop keys and a waiting key. At top level with no
// stop keys that k would be the result; nested, the result is kDisplayShown.
TEST_F(DisplayFileTest, ANestedDisplayLeavesStopKeysKeysAndTheRunningDisplayAlone) {
  dir.Write("PROG/inner.ANS", "inner");
  door.state.text.Display.DisplayActive = true;
  door.state.text.StopKeys = "sS";
  door.state.keys.LocalKeys = "k";
  EXPECT_EQ(kDisplayShown, Show("", Paging::kOn, "inner"));
  EXPECT_EQ("inner", door.TakeSent());
  EXPECT_EQ("sS", door.state.text.StopKeys.view());
  EXPECT_TRUE(door.state.text.Display.DisplayActive);
  EXPECT_EQ(Paging::kOn, door.state.text.Display.ActivePaging);
  EXPECT_EQ(kDisplayNotFound, Show("", Paging::kOff, "missing"));
  EXPECT_TRUE(door.state.text.Display.DisplayActive) << "the outer display still runs";
  EXPECT_EQ(Paging::kOff, door.state.text.Display.ActivePaging) << "the last call's paging is kept";
}

// The first call has no display around it and gets paging and a stop key list containing S. The
// second runs inside one without paging, so 30 lines pass on a 10-line screen without a prompt.
TEST_F(DisplayFileTest, ACodeStartedDisplayUsesTheDefaultsOrTheRunningDisplaysPaging) {
  dir.Write("PROG/menu.ANS", Lines(1, 30));
  door.state.files.ExitInfo.SetScreenLength(10);
  door.t.serial.incoming = "S";  // a default stop key
  EXPECT_EQ('S', DisplayFileFromCode(door.state, "menu"));
  EXPECT_EQ(Paging::kOn, door.state.text.Display.ActivePaging);

  door.TakeSent();
  door.state.text.Display.DisplayActive = true;
  door.state.text.Display.ActivePaging = Paging::kOff;
  door.state.text.StopKeys = "";
  EXPECT_EQ(kDisplayShown, DisplayFileFromCode(door.state, "menu"));
  EXPECT_EQ(Lines(1, 30), door.TakeSent()) << "no paging inside a display without it";
}

// --- paging ---------------------------------------------------------------

TEST_F(DisplayFileTest, EnterAndYContinueForAScreenfulAndNStopsWithResultTwo) {
  const std::string_view continues[] = {"\r", "Y", "y"};
  for (const std::string_view key : continues) {
    dir.Write("PROG/quibo.ANS", Lines(1, 60));
    AnswerPrompts({std::string(key), "n"});
    EXPECT_EQ(kDisplayAnswerStop, Show("sS", Paging::kOn)) << VisibleBytes(key);
    // A screen of 24 lines leaves one for the prompt, so each pause comes after 23 lines: 1 to 23,
    // then 24 to 46. The prompt is erased after the stopping answer too.
    const std::string expected =
        Lines(1, 23) + PromptShown() + PromptErased() + Lines(24, 46) + PromptShown() + PromptErased();
    EXPECT_EQ(expected, door.TakeSent()) << VisibleBytes(key);
    EXPECT_EQ(0, files.open_now);
  }
}

TEST_F(DisplayFileTest, TheNonStopAnswerShowsTheRestWithoutPauses) {
  dir.Write("PROG/quibo.ANS", Lines(1, 80));
  AnswerPrompts({"="});
  EXPECT_EQ(kDisplayShown, Show("sS", Paging::kOn));
  EXPECT_EQ(Lines(1, 23) + PromptShown() + PromptErased() + Lines(24, 80), door.TakeSent());
}

TEST_F(DisplayFileTest, OtherKeysAtTheMorePromptAreIgnored) {
  dir.Write("PROG/quibo.ANS", Lines(1, 30));
  // Typed in one go: a letter, a space, a cursor key's escape sequence and at last N. Just the N
  // may act, and none of the keys may be echoed.
  AnswerPrompts({"x \x1b[AN"});
  EXPECT_EQ(kDisplayAnswerStop, Show("sS", Paging::kOn));
  EXPECT_EQ(Lines(1, 23) + PromptShown() + PromptErased(), door.TakeSent());
}

TEST_F(DisplayFileTest, ThePromptRestoresTheColourThatWasSet) {
  dir.Write("PROG/quibo.ANS", Lines(1, 30));
  // 0x1E is 30, so the erase must begin with `A30: rather than the usual `A7:.
  door.state.output.CurrentAttr = 0x1E;
  door.state.output.RemoteAttr = 0x1E;
  AnswerPrompts({"="});
  EXPECT_EQ(kDisplayShown, Show("", Paging::kOn));
  EXPECT_NE(std::string::npos, door.TakeSent().find(PromptErased(0x1E)));
}

TEST_F(DisplayFileTest, StoppingAtTheMorePromptStillHandsTheKeyboardBackClean) {
  dir.Write("PROG/quibo.ANS", Lines(1, 30));
  AnswerPrompts({"Nxyz"});
  EXPECT_EQ(kDisplayAnswerStop, Show("sS", Paging::kOn));
  EXPECT_TRUE(door.state.text.StopKeys.empty());
  EXPECT_TRUE(door.state.keys.RemoteKeys.empty());
  EXPECT_TRUE(door.t.serial.incoming.empty()) << "keys typed after N are discarded";
  EXPECT_FALSE(door.state.text.Display.DisplayActive);
  EXPECT_EQ(0, files.open_now);
}

// The prompt comes when the count reaches the screen length less one, so a length of 3 pauses
// after two lines. 78 characters count as one line, leaving room for A; 79 already count as two.
// In the backspace case 80 letters less two backspaces make 78 again.
TEST_F(DisplayFileTest, LinesAreCountedAsTheTerminalWrapsThem) {
  struct Case {
    std::string_view what;
    std::string text;
    std::uint16_t screen_length;
    std::string before_pause;  // what the prompt follows; empty: no pause at all
    int attr = 7;              // the colour the prompt gives back
  };
  const std::string wide78(78, 'w');
  const std::string wide79(79, 'w');
  const Case cases[] = {
      {"78 characters are one line", wide78 + "\r\nA\r\nB\r\n", 3, wide78 + "\r\nA\r\n"},
      {"79 characters are two", wide79 + "\r\nA\r\nB\r\n", 3, wide79 + "\r\n"},
      {"bell and backspace take no room", wide78 + "\a\a\b\bww\r\nA\r\nB\r\n", 3, wide78 + "\a\a\b\bww\r\nA\r\n"},
      {"a line feed alone is a line", "a\nb\nc\nd\n", 3, "a\nb\n"},
      {"a screen of 0 lines never pauses", Lines(1, 30), 0, ""},
      {"a screen of 1 line never pauses", Lines(1, 30), 1, ""},
      {"2 lines pause after each line", Lines(1, 3), 2, Lines(1, 1)},
      {"over 255 lines never pauses", Lines(1, 600), 300, ""},
      // A form feed clears to cyan (AVATAR's clear, sent to every caller).
      {"a form feed starts the count at 0", "\f" + Lines(1, 30), 24, "\x16\x01\x03\f" + Lines(1, 24), 3},
  };
  for (const Case& c : cases) {
    dir.Write("PROG/quibo.ANS", c.text);
    door.state.files.ExitInfo.SetScreenLength(c.screen_length);
    AnswerPrompts({"N"});
    const std::uint8_t result = Show("", Paging::kOn);
    const std::string sent = door.TakeSent();
    // An empty before_pause means the text must come through whole and unaltered; the N stays
    // untyped because no prompt asks for it.
    if (c.before_pause.empty()) {
      EXPECT_EQ(kDisplayShown, result) << c.what;
      EXPECT_EQ(c.text, sent) << c.what;
    } else {
      EXPECT_EQ(kDisplayAnswerStop, result) << c.what;
      EXPECT_EQ(c.before_pause + PromptShown() + PromptErased(c.attr), sent) << c.what;
    }
  }
}

TEST_F(DisplayFileTest, TheLanguagesMorePromptGivesTheAnswerKeys) {
  // The first three characters are the keys for continue, stop and non-stop, and the shown text
  // starts after the space. The closing \xff is not sent.
  UseMorePrompt("JN* Weiter? [Ja/nein/*]\xff", 14);
  dir.Write("PROG/quibo.ANS", Lines(1, 60));
  AnswerPrompts({"yj", "*"}, "[Ja/nein/*]");  // y is no answer here
  EXPECT_EQ(kDisplayShown, Show("", Paging::kOn));
  const std::string question = "`A14:Weiter? [Ja/nein/*]";
  std::string erase = "`A7:";
  // The erase covers the whole string as sent, the five characters of `A14: included: 5 + 19 = 24
  // times.
  for (std::size_t i = 0; i < question.size(); ++i) erase += "\b \b";
  const std::string prompt = "`A7:" + question + erase;
  EXPECT_EQ(Lines(1, 23) + prompt + Lines(24, 46) + prompt + Lines(47, 60), door.TakeSent());
}

// Two characters cannot supply three answer keys, so the built-in question and its keys are used,
// and n stops.
TEST_F(DisplayFileTest, AMorePromptTooShortForItsKeysGivesWayToTheBuiltInOne) {
  UseMorePrompt("YN");
  dir.Write("PROG/quibo.ANS", Lines(1, 30));
  AnswerPrompts({"n"});
  EXPECT_EQ(kDisplayAnswerStop, Show("", Paging::kOn));
  EXPECT_EQ(Lines(1, 23) + PromptShown() + PromptErased(), door.TakeSent());
}

TEST_F(DisplayFileTest, NoMorePromptOnceOutputHasBeenStopped) {
  dir.Write("PROG/quibo.ANS", Lines(1, 9));
  door.state.files.ExitInfo.SetScreenLength(5);
  // The caller's s arrives while the first lines are being written.
  door.on_poll = [this](int polls) {
    if (polls == 3) door.t.serial.incoming = "s";
    if (polls > 100000) Halt(99);
  };
  EXPECT_EQ('s', Show("s", Paging::kOn));
  EXPECT_EQ(std::string::npos, door.TakeSent().find("Continue")) << "nobody could see it";
  EXPECT_TRUE(door.state.text.StopKeys.empty());
}

TEST_F(DisplayFileTest, ANestedDisplayEndsWhenTheOuterOutputIsStopped) {
  dir.Write("PROG/inner.ANS", Lines(1, 60));
  door.state.text.Display.DisplayActive = true;
  // The length is given because a plain literal would end at its leading zero byte and lose the s.
  door.state.text.StopKeys = std::string_view("\0s", 2);
  door.state.keys.LocalKeys = "s";
  EXPECT_EQ(kDisplayShown, Show("", Paging::kOn, "inner"));
  EXPECT_EQ("", door.TakeSent());
  // The inner display sends nothing and must leave the key in place, or the outer one could not
  // return it as its own result.
  EXPECT_EQ("s", door.state.keys.LocalKeys.view()) << "the outer display takes its stop key";
}

// Halt ends the program by throwing ProgramEnd out of the poll, through the running display. The
// balance of 0 shows that the file is closed on that path as well as on a normal return.
TEST_F(DisplayFileTest, TheFileIsClosedWhenTheProgramEndsDuringTheDisplay) {
  dir.Write("PROG/quibo.ANS", Lines(1, 60));
  door.on_poll = [](int polls) {
    if (polls == 2) Halt(0);
  };
  EXPECT_THROW(Show("", Paging::kOn), ProgramEnd);
  EXPECT_EQ(0, files.open_now);
}

}  // namespace
}  // namespace tiva
