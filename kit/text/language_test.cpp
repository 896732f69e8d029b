/*
 * Exercises LoadLanguage, CloseLanguage and GetPrompt on files in a temporary directory, with a
 * test platform supplying the clock, file access and environment. Helpers build the bytes of a
 * language list and of a compiled prompt file. A test writes these, sets numbers, paths or flags
 * on the door state, loads, and then checks the prompts, the state left behind, standard output,
 * the ticks waited and the log. The files must be in place before LoadLanguage runs, because it
 * picks and opens one file and later lookups read through that handle. A separate fixture runs the
 * same loading through StartDoor and ExitHandler on a generated sample system and checks what goes
 * back into the drop file.
 */
#include "kit/text/language.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/core/multitasker.h"
#include "kit/run/exit_handler.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/run/kit_init.h"
#include "kit/run/start_door.h"
#include "kit/term/local_console.h"
#include "kit/text/prompt_defaults.h"
#include "kit/text/ral_format.h"
#include "kit/util/byte_order.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"
#include "tools/sample_system.h"

namespace tiva {
namespace {

// The line end belongs to the constant because tests compare it with the whole of standard output,
// where WriteLine has ended the line.
constexpr std::string_view kRequestedFailed = "Unable to use requested .RAL file. Trying language 1.\r\n";
// Kept without a line end, since it must also match the tail of a log line, which LogLines returns
// without one.
constexpr std::string_view kNoRal = "WARNING: Unable to open any .RAL file. Some text may be suppressed!";
constexpr std::uint32_t kOnePauseTicks = 18;  // 1000 ms in whole 55 ms ticks

LanguageInfoRecord Language(std::string_view name, std::string_view ral_file, std::string_view text_path) {
  LanguageInfoRecord record;
  record.SetName(name);
  record.SetRalFile(ral_file);
  record.SetTextPath(text_path);
  return record;
}

// Records follow each other with no header or separator, so language n starts at (n - 1) *
// kLanguageInfoSize, which is where TryLanguage seeks.
std::string Bytes(const std::vector<LanguageInfoRecord>& records) {
  std::string bytes;
  for (const LanguageInfoRecord& record : records) {
    bytes.append(reinterpret_cast<const char*>(record.Bytes().data()), kLanguageInfoSize);
  }
  return bytes;
}

std::string Ral(const std::vector<RalPrompt>& prompts) {
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a string. If the file cannot be built, the test is marked failed and
  // carries on with an empty one.
  const std::optional<std::string> file = BuildRalFile(prompts);
  EXPECT_TRUE(file.has_value());
  return file.value_or(std::string());
}

// `count` prompts, all empty, with the given ones filled in.
std::string Ral(std::uint16_t count, const std::vector<std::pair<std::uint16_t, RalPrompt>>& filled) {
  std::vector<RalPrompt> prompts(count);
  // Prompt numbers start at 1 and the vector at 0, so {1, ...} lands in prompts[0]. A number has
  // to lie between 1 and `count`.
  for (const auto& [number, prompt] : filled) prompts[number - 1] = prompt;
  return Ral(prompts);
}

// For files whose count and index words a test lays out by hand instead of through BuildRalFile.
std::string U16(std::uint16_t value) {
  std::string bytes(2, '\0');
  PutU16(bytes.data(), value);
  return bytes;
}

// Starts with a node directory and a system directory that hold no language files, so a list is
// found only if the test writes one.
class LanguageTest : public ::testing::Test {
 protected:
  LanguageTest() {
    dir.MakeDir("NODE1");
    dir.MakeDir("RA");
    state.output.StdOut = &sink;
    // The trailing slash is needed: OpenLanguageList appends the file name to the directory
    // without adding a separator.
    state.files.CurrentDir = dir.Path("NODE1") + "/";
    state.files.SystemDir = dir.Path("RA") + "/";
    state.files.DefaultLogFile = dir.Path("TIVA.LOG");
    state.files.ExitInfo.SetLanguageNumber(1);
    start_ticks = t.clock.Ticks();
  }
  // The destructor body runs before any member is destroyed, so the language file is closed while
  // the platform and the state still exist. CloseLanguage checks ral_open, so tests that loaded
  // nothing or already closed are fine too.
  ~LanguageTest() override { CloseLanguage(state); }

  std::string RalPath(std::string_view name) const { return dir.Path("RA/" + std::string(name)); }

  // Two languages, English and Deutsch, listed in the system directory.
  void WriteTwoLanguages() {
    dir.Write("RA/LANGUAGE.RA", Bytes({Language("English", RalPath("ENGLISH.RAL"), "C:\\TXT\\EN\\"),
                                       Language("Deutsch", RalPath("DEUTSCH.RAL"), "C:\\TXT\\DE\\")}));
    // The two files differ in prompt count, 3 against 5, as well as in text, so RalPromptCount
    // alone tells which one was opened.
    dir.Write("RA/ENGLISH.RAL", Ral(3, {{1, {0, "Yes"}}}));
    dir.Write("RA/DEUTSCH.RAL", Ral(5, {{1, {0, "Ja"}}}));
  }

  std::uint32_t TicksWaited() { return t.clock.Ticks() - start_ticks; }

  // The system log's lines, without their line ends.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::string log = dir.Read("TIVA.LOG");
    for (std::size_t at = 0; at < log.size();) {
      const std::size_t end = log.find("\r\n", at);
      // A last line without its line end is left out, so only completely written log lines are
      // counted.
      if (end == std::string::npos) break;
      lines.push_back(log.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  // True when another program could open the file for writing now.
  bool Writable(const std::string& path) {
    // Asks for write access while denying nothing itself, so a refusal comes from a handle that
    // denies writing. A missing file also gives false, so callers name files that exist.
    const IoValue<FileHandle> file = t.files.Open(path, open_mode::kReadWrite | open_mode::kDenyNone);
    if (!file.ok()) return false;
    (void)t.files.Close(file.value);
    return true;
  }

  // The order of these members matters. The state is built from the platform, and destruction runs
  // in reverse, so the state goes before the platform and the directory goes last.
  TempDir dir;
  TestPlatform t;
  HookedDoorState state{t.platform};
  RecordingSink sink;
  std::uint32_t start_ticks = 0;
};

TEST_F(LanguageTest, LoadsTheCallersLanguageQuietly) {
  WriteTwoLanguages();
  state.files.ExitInfo.SetLanguageNumber(2);
  LoadLanguage(state);
  EXPECT_EQ(state.text.Language.LanguageInfo.Name().view(), "Deutsch");
  EXPECT_EQ(state.text.Language.LanguageInfo.TextPath().view(), "C:\\TXT\\DE\\");
  EXPECT_EQ(state.text.Language.RalPromptCount, 5);
  EXPECT_EQ(state.files.ExitInfo.LanguageNumber(), 2);
  EXPECT_EQ(GetPrompt(state, 1).view(), "Ja");
  // An empty sink, no ticks and no log file together show that no fallback was taken, since each
  // message path writes, waits or logs.
  EXPECT_EQ(sink.text(), "");
  EXPECT_EQ(TicksWaited(), 0u);
  EXPECT_FALSE(dir.Exists("TIVA.LOG"));
}

TEST_F(LanguageTest, TheCurrentDirectorysLanguageListComesFirst) {
  WriteTwoLanguages();
  // This list has one record with a name of its own but points at the German file, so the name
  // shows which list was read. Lists are not merged: the first one that opens is used alone.
  dir.Write("NODE1/Language.Ra", Bytes({Language("Node", RalPath("DEUTSCH.RAL"), "")}));
  LoadLanguage(state);
  EXPECT_EQ(state.text.Language.LanguageInfo.Name().view(), "Node");
  EXPECT_EQ(sink.text(), "");
}

TEST_F(LanguageTest, LanguageZeroIsLanguageOneAndIsWrittenBackAsOne) {
  WriteTwoLanguages();
  state.files.ExitInfo.SetLanguageNumber(0);
  LoadLanguage(state);
  EXPECT_EQ(state.text.Language.LanguageInfo.Name().view(), "English");
  // LoadLanguage turns 0 into 1 before it looks anything up, so the 1 stays whether the requested
  // record is then found or not, unless the default file is reached.
  EXPECT_EQ(state.files.ExitInfo.LanguageNumber(), 1);
  EXPECT_EQ(sink.text(), "");
}

TEST_F(LanguageTest, ALanguageBeyondTheListFallsBackToLanguageOne) {
  WriteTwoLanguages();
  // One more than the two records, so TryLanguage refuses it on the count alone, before reading
  // any record.
  state.files.ExitInfo.SetLanguageNumber(3);
  LoadLanguage(state);
  EXPECT_EQ(sink.text(), kRequestedFailed);
  EXPECT_EQ(TicksWaited(), kOnePauseTicks);
  EXPECT_EQ(state.text.Language.LanguageInfo.Name().view(), "English");
  EXPECT_EQ(state.text.Language.RalPromptCount, 3);
  EXPECT_EQ(GetPrompt(state, 1).view(), "Yes");
  // The BBS keeps the caller's choice; only this run used language 1.
  EXPECT_EQ(state.files.ExitInfo.LanguageNumber(), 3);
}

TEST_F(LanguageTest, WithoutAnyLanguageTheBuiltInPromptsServe) {
  LoadLanguage(state);
  EXPECT_EQ(sink.text(), std::string(kRequestedFailed) + "Unable to use language 1. Trying ENGLISH.RAL\r\n" +
                             std::string(kNoRal) + "\r\n");
  // One pause follows the first message and one follows the final warning. The "Unable to use
  // language 1" line in between has none.
  EXPECT_EQ(TicksWaited(), 2 * kOnePauseTicks);
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].starts_with("> ")) << log[0];
  EXPECT_TRUE(log[0].ends_with(kNoRal)) << log[0];

  // Prompt 68 has a built-in text and prompt 72 has none, which covers both results of a lookup
  // with no file open.
  EXPECT_EQ(GetPrompt(state, 68).view(), "YN= Continue? [Yes/no/=]");
  EXPECT_EQ(GetPrompt(state, 72).view(), "");
  EXPECT_EQ(state.text.Language.LanguageInfo.Name().view(), "Default");
  EXPECT_EQ(state.text.Language.LanguageInfo.RalFile().view(), "ENGLISH.RAL");
  // UseDefaultRal sets only the name and the file. The text path is empty here because no record
  // was ever read into LanguageInfo.
  EXPECT_EQ(state.text.Language.LanguageInfo.TextPath().view(), "");
  EXPECT_EQ(state.files.ExitInfo.LanguageNumber(), 0);
  EXPECT_EQ(state.text.Language.RalPromptCount, 0);
}

TEST_F(LanguageTest, WithMessagesOffTheFallbacksAreSilent) {
  state.text.Language.ShowLanguageMessages = false;
  LoadLanguage(state);
  EXPECT_EQ(sink.text(), "");
  EXPECT_EQ(TicksWaited(), 0u);
  EXPECT_FALSE(dir.Exists("TIVA.LOG"));
  EXPECT_EQ(state.text.Language.LanguageInfo.Name().view(), "Default");
  EXPECT_EQ(state.files.ExitInfo.LanguageNumber(), 0);
  EXPECT_EQ(GetPrompt(state, 66).view(), "* User Inactivity Timeout, Disconnecting *");
}

TEST_F(LanguageTest, AnotherBbsWithoutALanguageListGetsTheBuiltInPromptsQuietly) {
  state.files.BbsKind = bbs_kind::kRegistered;
  LoadLanguage(state);
  EXPECT_EQ(sink.text(), "");
  EXPECT_EQ(TicksWaited(), 0u);
  // A missing list is normal for this kind of BBS, so LoadLanguage returns early, and not even the
  // final warning is logged.
  EXPECT_FALSE(dir.Exists("TIVA.LOG"));
  EXPECT_EQ(GetPrompt(state, 66).view(), "* User Inactivity Timeout, Disconnecting *");

  // The default file, where there is one, is still its language.
  CloseLanguage(state);
  dir.Write("NODE1/ENGLISH.RAL", Ral(3, {{2, {0, "Nope"}}}));
  // A full path, because the default name is opened as it stands and is not joined to CurrentDir
  // or SystemDir.
  state.text.Language.DefaultRalName = std::string_view(dir.Path("NODE1/ENGLISH.RAL"));
  LoadLanguage(state);
  EXPECT_EQ(sink.text(), "");
  EXPECT_EQ(GetPrompt(state, 2).view(), "Nope");
}

TEST_F(LanguageTest, AnotherBbsWithALanguageListUsesItAsRemoteAccessDoes) {
  state.files.BbsKind = bbs_kind::kRegistered;
  dir.Write("NODE1/LANGUAGE.RA", Bytes({Language("English", RalPath("GONE.RAL"), "")}));
  LoadLanguage(state);
  // Once a list exists, the BBS kind no longer matters: the missing file leads into the ordinary
  // fallback with its messages.
  EXPECT_NE(sink.text().find(kRequestedFailed), std::string::npos);
}

TEST_F(LanguageTest, TheDefaultFileStandsInWhenNoLanguageWorks) {
  // Language 1's file is missing; its record is still the last one read.
  dir.Write("RA/LANGUAGE.RA", Bytes({Language("English", RalPath("GONE.RAL"), "C:\\TXT\\EN\\")}));
  dir.Write("RA/ENGLISH.RAL", Ral(3, {{2, {0, "Nope"}}}));
  const std::string lower_case = dir.Path("ra/english.ral");
  // The blanks test two uses of one value. UseDefaultRal trims the name before opening it, while
  // the message shows it untrimmed, hence three spaces after "Trying": one from the message and
  // two from the name. The lower-case path must also find the upper-case file.
  state.text.Language.DefaultRalName = std::string_view("  " + lower_case + " ");
  LoadLanguage(state);
  EXPECT_EQ(sink.text(), std::string(kRequestedFailed) + "Unable to use language 1. Trying   " + lower_case + " \r\n");
  // Only the first message pauses. The default file opens, so the final warning with its second
  // pause is not reached.
  EXPECT_EQ(TicksWaited(), kOnePauseTicks);
  EXPECT_FALSE(dir.Exists("TIVA.LOG"));
  EXPECT_EQ(state.text.Language.LanguageInfo.Name().view(), "Default");
  EXPECT_EQ(state.text.Language.LanguageInfo.RalFile().view(), lower_case);
  // Left over from record 1, which TryLanguage stored before finding that its file was gone.
  // UseDefaultRal does not clear it.
  EXPECT_EQ(state.text.Language.LanguageInfo.TextPath().view(), "C:\\TXT\\EN\\");
  EXPECT_EQ(state.files.ExitInfo.LanguageNumber(), 0);
  EXPECT_EQ(GetPrompt(state, 2).view(), "Nope");
}

TEST_F(LanguageTest, DosPathsInTheRecordNameHostFiles) {
  // Maps drive C: to the temporary directory, so the DOS path in the record leads to
  // RA/lang/English.Ral although the letter case differs.
  t.environment.Set("TIVA_DRIVE_C", dir.path());
  dir.Write("RA/LANGUAGE.RA", Bytes({Language("English", "C:\\RA\\LANG\\ENGLISH.RAL", "")}));
  dir.Write("RA/lang/English.Ral", Ral(1, {{1, {0, "Found"}}}));
  LoadLanguage(state);
  EXPECT_EQ(sink.text(), "");
  EXPECT_EQ(GetPrompt(state, 1).view(), "Found");
}

TEST_F(LanguageTest, OnlyWholeRecordsOfTheLanguageListCount) {
  WriteTwoLanguages();
  const std::string list = dir.Read("RA/LANGUAGE.RA");
  struct Case {
    std::size_t length;
    std::string_view name;
  };
  // The record count is the size divided by 466, rounded down. 465 bytes give 0 records, so even
  // language 1 fails; 931 give 1, so language 2 falls back to English; 932 give 2, and the
  // requested Deutsch loads.
  constexpr Case kCases[] = {{0, "Default"},   {1, "Default"},   {465, "Default"},
                             {466, "English"}, {931, "English"}, {932, "Deutsch"}};
  for (const Case& c : kCases) {
    // A new state for each length, because LanguageInfo and the language number would otherwise
    // carry over from the case before.
    HookedDoorState fresh(t.platform);
    fresh.output.StdOut = &sink;
    fresh.files.CurrentDir = state.files.CurrentDir;
    fresh.files.SystemDir = state.files.SystemDir;
    fresh.text.Language.ShowLanguageMessages = false;
    fresh.files.ExitInfo.SetLanguageNumber(2);
    dir.Write("RA/LANGUAGE.RA", list.substr(0, c.length));
    LoadLanguage(fresh);
    EXPECT_EQ(fresh.text.Language.LanguageInfo.Name().view(), c.name) << "list cut to " << c.length;
    CloseLanguage(fresh);
  }
}

TEST_F(LanguageTest, TheLanguageFileIsHeldOpenAgainstWritersUntilClosed) {
  WriteTwoLanguages();
  LoadLanguage(state);
  EXPECT_FALSE(Writable(RalPath("ENGLISH.RAL")));
  EXPECT_TRUE(Writable(dir.Path("RA/LANGUAGE.RA")));  // read and closed again
  EXPECT_TRUE(Writable(RalPath("DEUTSCH.RAL")));
  // Other readers are welcome.
  const IoValue<FileHandle> reader = t.files.Open(RalPath("ENGLISH.RAL"), open_mode::kRead | open_mode::kDenyWrite);
  ASSERT_TRUE(reader.ok());
  (void)t.files.Close(reader.value);

  CloseLanguage(state);
  EXPECT_TRUE(Writable(RalPath("ENGLISH.RAL")));
  EXPECT_EQ(state.text.Language.RalPromptCount, 0);
  // The built-in text of prompt 1 differs from the file's "Yes", so this shows that the lookup no
  // longer goes to the file.
  EXPECT_EQ(GetPrompt(state, 1).view(), "Y Yes");
  CloseLanguage(state);  // a second close is harmless
}

TEST_F(LanguageTest, BeforeLoadingEveryPromptIsBuiltIn) {
  for (const DefaultPromptEntry& entry : DefaultPrompts()) {
    EXPECT_EQ(GetPrompt(state, entry.number).view(), entry.text) << entry.number;
  }
  // Numbers without a built-in text, including 0 and the largest 16-bit value, give an empty text
  // rather than an error.
  for (const std::uint16_t number : {0, 3, 72, 73, 473, 654, 65535}) {
    EXPECT_EQ(GetPrompt(state, number).view(), "") << number;
  }
}

// A file with one prompt for each rule, read whole and a byte at a time.
class RalPromptTest : public LanguageTest {
 protected:
  void SetUp() override {
    dir.Write("RA/LANGUAGE.RA", Bytes({Language("Test", RalPath("TEST.RAL"), "")}));
    // Texts containing a zero byte are given with their length, since a plain literal would end
    // there. Prompt 66 uses the octal \377 because a hex escape would take the following B as
    // another digit.
    dir.Write("RA/TEST.RAL", Ral(75, {
                                         {1, {0, "Ja"}},
                                         {2, {14, "Nein"}},
                                         {37, {0, std::string_view("\0\xFF\0", 3)}},
                                         {40, {7, std::string_view("\xFF\0", 2)}},
                                         {65, {12, "Zeit: \xFF"}},
                                         {66, {9, "A\377B C"}},
                                         {67, {7, "NOSPACE\xFF"}},
                                         {68, {14, "YN= Continue? [Yes/no/=]\xFF"}},
                                         {69, {255, "x"}},
                                         {72, {0, "Shell"}},
                                         {73, {0, std::string_view("kept  \0\0", 8)}},
                                         {75, {3, "Last prompt, to the end of the file"}},
                                     }));
  }

  struct Case {
    std::uint16_t number;
    std::string_view coloured;  // with UseRalColours
    std::string_view plain;     // without
  };
  // Trailing zero and 0xFF bytes go first, then the colour is added, and only then is emptiness
  // tested. So prompt 40 with colours is just "`A7:", while without them it falls back to
  // "minutes". A 0xFF anywhere moves the colour behind the first space: in "Zeit: " that is
  // position 6, the end of the text. Prompt 67 is marked but has no space, so its colour stays in
  // front. Prompt 73 keeps its trailing spaces.
  static constexpr Case kCases[] = {
      {1, "Ja", "Ja"},
      {2, "`A14:Nein", "Nein"},
      {37, "Sorry, but your access to this system has been suspended by the sysop.",
       "Sorry, but your access to this system has been suspended by the sysop."},
      {40, "`A7:", "minutes"},
      {64, "Sorry, daily time limit exceeded -- call back tomorrow.",
       "Sorry, daily time limit exceeded -- call back tomorrow."},
      {65, "Zeit: `A12:", "Zeit: "},
      {66, "A\377B `A9:C", "A\377B C"},
      {67, "`A7:NOSPACE", "NOSPACE"},
      {68, "YN= `A14:Continue? [Yes/no/=]", "YN= Continue? [Yes/no/=]"},
      {69, "`A255:x", "x"},
      {72, "Shell", "Shell"},
      {73, "kept  ", "kept  "},
      {74, "", ""},
      {75, "`A3:Last prompt, to the end of the file", "Last prompt, to the end of the file"},
      {76, "", ""},
      {0, "", ""},
      {251, "Sunday", "Sunday"},  // beyond the file: built in, no colour
      {65535, "", ""},
  };

  void Check(bool colours) {
    // GetPrompt looks at this flag on each call, so it can change without loading the language
    // again.
    state.text.Language.UseRalColours = colours;
    for (const Case& c : kCases) {
      EXPECT_EQ(GetPrompt(state, c.number).view(), colours ? c.coloured : c.plain)
          << "prompt " << c.number << (colours ? " with colours" : " without colours");
    }
  }
};

TEST_F(RalPromptTest, EachPromptFollowsTheRulesWholeAndByteByByte) {
  FaultyFiles files(t.files);
  t.platform.files = &files;
  // A piece of 0 leaves reads whole; 1 delivers a single byte at a time, so ReadExactAt has to
  // repeat its reads for the count, the index words and the text.
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
    files.max_read = piece;
    LoadLanguage(state);
    ASSERT_EQ(state.text.Language.RalPromptCount, 75) << "reads of " << piece;
    Check(true);
    Check(false);
    CloseLanguage(state);
  }
  // `files` is local to this test, so the platform must point back at the lasting object before
  // the fixture's destructor runs.
  t.platform.files = &t.files;
}

TEST_F(LanguageTest, PromptLengthsAreTakenModulo256) {
  // Prompt 1 spans 301 bytes (colour and 300 characters), prompt 2, the
  // last, runs 301 bytes to the end of the file: both yield 44 characters.
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
  // The count and two index words fill bytes 0 to 5, so prompt 1 starts at 6 and prompt 2 at 6 +
  // 301 = 307. Prompt 1's length is 307 - 6 - 1 = 300, and 300 modulo 256 is 44. The file is 608
  // bytes long, so prompt 2 gets 608 - 307 - 1 = 300, again 44.
  const std::string file = U16(2) + U16(RalIndexWord(6)) + U16(RalIndexWord(307)) + '\0' + text + '\0' + text;
  dir.Write("RA/LANGUAGE.RA", Bytes({Language("Long", RalPath("LONG.RAL"), "")}));
  dir.Write("RA/LONG.RAL", file);
  LoadLanguage(state);
  EXPECT_EQ(GetPrompt(state, 1).view(), text.substr(0, 44));
  EXPECT_EQ(GetPrompt(state, 2).view(), text.substr(0, 44));
}

TEST_F(LanguageTest, APromptTheFileCannotDeliverIsEmptyAndTheNextIsFine) {
  // 68 prompts; prompt 40 and prompt 68, the last, point past the end of
  // the file. Their built-in texts must not stand in, and neither must
  // those of 39 and 67, whose texts would run up to those positions.
  std::string file = Ral(68, {{1, {0, "One"}}, {41, {0, "Forty-one"}}});
  // Overwrites one index word in place, so the texts and the other starts keep their positions.
  const auto put = [&file](std::uint16_t number, std::uint16_t start) {
    file.replace(RalIndexOffset(number), 2, U16(RalIndexWord(start)));
  };
  put(40, 5000);
  put(68, 6000);
  dir.Write("RA/LANGUAGE.RA", Bytes({Language("Broken", RalPath("BROKEN.RAL"), "")}));
  dir.Write("RA/BROKEN.RAL", file);
  LoadLanguage(state);
  struct Case {
    std::uint16_t number;
    std::string_view text;
  };
  // Good prompts are asked for right after failing ones, to show that a failed read leaves nothing
  // behind. Prompt 37 is present but empty, so it does get its built-in text, unlike those that
  // cannot be read.
  constexpr Case kCases[] = {
      {40, ""},
      {1, "One"},
      {39, ""},
      {41, "Forty-one"},
      {68, ""},
      {67, ""},
      {37, "Sorry, but your access to this system has been suspended by the sysop."},
  };
  for (const Case& c : kCases) EXPECT_EQ(GetPrompt(state, c.number).view(), c.text) << "prompt " << c.number;
}

TEST_F(LanguageTest, ACountBeyondTheIndexGivesEmptyPromptsNotBuiltInOnes) {
  dir.Write("RA/LANGUAGE.RA", Bytes({Language("Huge", RalPath("HUGE.RAL"), "")}));
  // The header claims 65535 prompts, but only two index words follow and the file is 11 bytes
  // long. Prompt 1 has 8 - 6 - 1 = 1 character, "A". Prompt 3 takes its index words from the text
  // bytes and is sent past the end; for the higher numbers the index read itself fails.
  dir.Write("RA/HUGE.RAL", U16(0xFFFF) + U16(RalIndexWord(6)) + U16(RalIndexWord(8)) + std::string("\0A\0Bx", 5));
  LoadLanguage(state);
  EXPECT_EQ(state.text.Language.RalPromptCount, 0xFFFF);
  EXPECT_EQ(GetPrompt(state, 1).view(), "A");
  for (const std::uint16_t number : {3, 68, 384, 0xFFFE, 0xFFFF}) {
    EXPECT_EQ(GetPrompt(state, number).view(), "") << number;
  }
}

TEST_F(LanguageTest, ALanguageFileTooShortForItsCountLeavesTheBuiltInPrompts) {
  for (const std::string_view bytes : {std::string_view(), std::string_view("\x05", 1)}) {
    HookedDoorState fresh(t.platform);
    RecordingSink out;
    fresh.output.StdOut = &out;
    fresh.files.CurrentDir = state.files.CurrentDir;
    fresh.files.SystemDir = state.files.SystemDir;
    fresh.files.DefaultLogFile = state.files.DefaultLogFile;
    fresh.files.ExitInfo.SetLanguageNumber(1);
    dir.Write("RA/LANGUAGE.RA", Bytes({Language("Short", RalPath("SHORT.RAL"), "")}));
    dir.Write("RA/SHORT.RAL", bytes);
    // Emptied for each case, so that the one line expected below comes from this load.
    dir.Write("TIVA.LOG", std::string());
    LoadLanguage(fresh);
    // The file does open, so TryLanguage succeeds and neither fallback message appears. The
    // two-byte count is first read in OpenRal, which gives only the final warning.
    EXPECT_EQ(out.text(), std::string(kNoRal) + "\r\n") << bytes.size() << " bytes";
    EXPECT_EQ(LogLines().size(), 1u) << bytes.size() << " bytes";
    EXPECT_EQ(fresh.text.Language.RalPromptCount, 0) << bytes.size() << " bytes";
    EXPECT_EQ(fresh.text.Language.LanguageInfo.Name().view(), "Short");
    EXPECT_EQ(GetPrompt(fresh, 68).view(), "YN= Continue? [Yes/no/=]");
    EXPECT_TRUE(Writable(RalPath("SHORT.RAL"))) << "the file was let go";
  }
}

TEST_F(LanguageTest, ALanguageFileCutAnywhereGivesWholePromptsOrFallbacks) {
  std::vector<std::pair<std::uint16_t, RalPrompt>> filled;
  for (std::uint16_t n = 1; n <= 70; n += 3) filled.push_back({n, {static_cast<std::uint8_t>(n % 16), "Prompt text"}});
  const std::string file = Ral(70, filled);
  dir.Write("RA/LANGUAGE.RA", Bytes({Language("Cut", RalPath("CUT.RAL"), "")}));
  dir.Write("RA/CUT.RAL", file);
  LoadLanguage(state);
  std::vector<std::string> whole;
  // Prompt 0 is included so that whole[n] can be indexed by the prompt number itself.
  for (std::uint16_t n = 0; n <= 75; ++n) whole.push_back(GetPrompt(state, n).str());
  // Lets go of CUT.RAL before the loop starts rewriting it.
  CloseLanguage(state);

  for (std::size_t length = 0; length <= file.size(); ++length) {
    HookedDoorState fresh(t.platform);
    fresh.files.CurrentDir = state.files.CurrentDir;
    fresh.files.SystemDir = state.files.SystemDir;
    fresh.files.ExitInfo.SetLanguageNumber(1);
    fresh.text.Language.ShowLanguageMessages = false;
    dir.Write("RA/CUT.RAL", file.substr(0, length));
    LoadLanguage(fresh);
    for (std::uint16_t n = 0; n <= 75; ++n) {
      const Text<> got = GetPrompt(fresh, n);
      // A prompt whose index words and text all lie before the cut reads
      // as in the whole file; any other is empty or from elsewhere.
      const bool intact = n >= 1 && n < 70 && RalIndexOffset(n) + 4 <= length &&
                          RalStart(GetU16(file.data() + RalIndexOffset(n) + 2)) <= length;
      if (intact) {
        ASSERT_EQ(got.view(), whole[n]) << "prompt " << n << ", file cut to " << length;
      }
      // Without a whole count no file is kept open, so all numbers come from the built-in table.
      if (length < 2) {
        ASSERT_EQ(got.view(), DefaultPrompt(n)) << "prompt " << n << ", file cut to " << length;
      }
    }
    CloseLanguage(fresh);
  }
}

// The language as StartDoor and the exit handler use it, on the sample system.
class LanguageStartTest : public ::testing::Test {
 protected:
  void Start() {
    // The sample is written from `options`, so a test has to change them before it calls Start.
    ASSERT_EQ(WriteSampleSystem(dir.path(), options), "");
    t.environment.Set("TIVA_DRIVE_C", dir.path());
    t.environment.Set("RA", "C:\\RA");
    const IoValue<std::string> start = t.files.CurrentDirectory();
    ASSERT_TRUE(start.ok());
    // Remembered before the change below, because the working directory belongs to the whole
    // process and would carry over into later tests.
    original_dir = start.value;
    ASSERT_TRUE(t.files.ChangeDirectory(dir.path() + "/RA/NODE1").ok());
    state.output.StdOut = &screen;
    DetectEnvironment(state);
    KitInit(state);
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the process has left the temporary
    // directory by the time `dir` goes. An empty name means Start never got as far as changing it.
    if (!original_dir.empty()) (void)t.files.ChangeDirectory(original_dir);
  }

  SampleSystemOptions options;
  TempDir dir;
  TestPlatform t;
  HookedDoorState state{t.platform};
  LocalConsole screen{state};
  std::string original_dir;
};

TEST_F(LanguageStartTest, StartDoorLoadsTheLanguageAndTakesTheShellTexts) {
  Start();
  StartDoor(state);
  EXPECT_EQ(state.text.Language.LanguageInfo.Name().view(), "English");
  EXPECT_EQ(state.call.ShellOutText.view(), "\r\nThe SysOp has gone to DOS for a moment, please wait...\r\n");
  EXPECT_EQ(state.call.ShellBackText.view(), "\r\nThe SysOp is back.\r\n");
  EXPECT_EQ(GetPrompt(state, 68).view(), "YN= `A14:Continue? [Yes/no/=]");
  EXPECT_EQ(GetPrompt(state, 66).view(), "* User Inactivity Timeout, Disconnecting *");

  EXPECT_EQ(ExitHandler(state, ProgramEnd{}), 0);
  // A count of 0 shows that the exit handler closed the language.
  EXPECT_EQ(state.text.Language.RalPromptCount, 0);
}

TEST_F(LanguageStartTest, WithoutLanguagesTheShellTextsAreBareLineEnds) {
  options.write_language = false;
  Start();
  state.text.Language.ShowLanguageMessages = false;
  // Language 0 in the drop file: written back as 0, since nothing was usable.
  std::string drop = dir.Read("RA/NODE1/EXITINFO.BBS");
  // This byte holds the language number. Loading first raises the 0 to 1, and UseDefaultRal then
  // sets it to 0 again when no language works.
  drop[1156] = '\0';
  dir.Write("RA/NODE1/EXITINFO.BBS", drop);
  StartDoor(state);
  // The shell texts are framed by line ends, so an empty prompt leaves just the two pairs.
  EXPECT_EQ(state.call.ShellOutText.view(), "\r\n\r\n");
  EXPECT_EQ(state.call.ShellBackText.view(), "\r\n\r\n");
  EXPECT_EQ(ExitHandler(state, ProgramEnd{}), 0);
  EXPECT_EQ(dir.Read("RA/NODE1/EXITINFO.BBS")[1156], '\0');
}

TEST_F(LanguageStartTest, LanguageZeroInTheDropFileGoesBackAsOne) {
  Start();
  std::string drop = dir.Read("RA/NODE1/EXITINFO.BBS");
  drop[1156] = '\0';
  dir.Write("RA/NODE1/EXITINFO.BBS", drop);
  StartDoor(state);
  EXPECT_EQ(ExitHandler(state, ProgramEnd{}), 0);
  // Here English loads, so the 1 that LoadLanguage put in place of 0 is what the exit handler
  // writes.
  EXPECT_EQ(dir.Read("RA/NODE1/EXITINFO.BBS")[1156], '\x01');
}

}  // namespace
}  // namespace tiva
