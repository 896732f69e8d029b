#include "tools/sample_system.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/bbsfiles/bbs_detect.h"
#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/bbsfiles/dor_info.h"
#include "kit/bbsfiles/exit_info_file.h"
#include "kit/bbsfiles/limits.h"
#include "kit/bbsfiles/node_files.h"
#include "kit/bbsfiles/page_stat.h"
#include "kit/bbsfiles/user_on.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/text/language.h"
#include "platform/control_chars.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// Copies a file's bytes into a record of type R, which must offer kSize and Bytes(). A wrong size
// is reported as a failure, but the copy still stays inside both buffers because it takes the
// smaller length.
template <class R>
R Decode(const std::string& bytes) {
  R record;
  // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
  // function that returns a record.
  EXPECT_EQ(bytes.size(), R::kSize);
  std::copy_n(bytes.begin(), std::min(bytes.size(), R::kSize), record.Bytes().begin());
  return record;
}

// The file's lines, split at CR LF; false when a line ends otherwise.
bool DosLines(const std::string& text, std::vector<std::string>& lines) {
  // Callers may reuse a vector, so lines from an earlier call are dropped first.
  lines.clear();
  std::size_t start = 0;
  // Each line must bring its own CR LF, so a good text ends with start equal to its size: in
  // "a\r\nb\r\n" start goes 0, 3, 6 and stops. An empty text has no lines and is accepted.
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) return false;
    const std::string line = text.substr(start, end - start);
    // Catches a lone CR or LF inside a line: "a\nb\r\n" is cut at the CR LF as "a\nb", which still
    // holds an LF.
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    lines.push_back(line);
    start = end + 2;
  }
  return true;
}

// The screen a display file leaves: its lines with ANSI colour codes removed.
std::vector<std::string> ScreenRows(const std::string& file) {
  std::string plain;
  for (std::size_t i = 0; i < file.size(); ++i) {
    // The length check comes before the look at the next byte, so an escape at the very end of the
    // file is kept as plain text.
    if (file[i] == kEscape && i + 1 < file.size() && file[i + 1] == '[') {
      const std::size_t m = file.find('m', i);
      if (m != std::string::npos) {
        // Moves to the closing m, and the loop's own step then goes past it. In ESC[1;33mHi the m
        // is at index 6, so copying resumes with H at 7.
        i = m;
        continue;
      }
    }
    plain += file[i];
  }
  std::vector<std::string> rows;
  EXPECT_TRUE(DosLines(plain, rows));
  return rows;
}

// GoogleTest builds a new fixture for every test, so no test sees another's directory. Within one
// test, repeated calls of Make share it.
class SampleSystemTest : public ::testing::Test {
 protected:
  std::string Make(const SampleSystemOptions& options) { return WriteSampleSystem(dir.path(), options); }
  TempDir dir;
};

TEST_F(SampleSystemTest, TheTreeHoldsEveryFile) {
  // Empty braces stand for the default options, so this is the tree a user gets without any
  // switches.
  ASSERT_EQ(Make({}), "");
  for (const char* name :
       {"RA/CONFIG.RA", "RA/MODEM.RA", "RA/NODE1/EXITINFO.BBS", "RA/NODE1/DORINFO1.DEF", "DOORS/QUIBO/quibo.ctl",
        "DOORS/QUIBO/QUIBO.ASC", "DOORS/QUIBO/QUIBO.ANS", "sample.env", "RA/TXT"}) {
    EXPECT_TRUE(dir.Exists(name)) << name;
  }
  EXPECT_EQ(dir.Read("RA/CONFIG.RA").size(), kConfigRaSize);
  EXPECT_EQ(dir.Read("RA/MODEM.RA").size(), kModemRaSize);
  EXPECT_EQ(dir.Read("RA/NODE1/EXITINFO.BBS").size(), kExitInfoSize);
}

TEST_F(SampleSystemTest, ConfigDecodesToWhatWasAsked) {
  SampleSystemOptions options;
  options.config_version = 0x0210;
  options.status_fore = 14;
  options.status_back = 1;
  options.chat_mark_fore = 12;
  options.chat_mark_back = 0;
  ASSERT_EQ(Make(options), "");
  const auto config = Decode<ConfigRaRecord>(dir.Read("RA/CONFIG.RA"));
  EXPECT_EQ(config.ConfigVersion(), 0x0210);
  EXPECT_EQ(config.SystemPath().view(), "C:\\RA\\");
  EXPECT_EQ(config.MultiNode(), 1);
  EXPECT_EQ(config.LogFile().view(), "C:\\RA\\RA.LOG");
  EXPECT_EQ(config.TextFilesDir().view(), "C:\\RA\\TXT\\");
  EXPECT_EQ(config.InfoFilesDir().view(), "C:\\RA\\");
  EXPECT_EQ(config.NodeFilesDir().view(), "");
  EXPECT_EQ(config.StatusFore(), 14);
  EXPECT_EQ(config.StatusBack(), 1);
  EXPECT_EQ(config.ChatMarkFore(), 12);
  EXPECT_EQ(config.ChatMarkBack(), 0);
  // The record has hours for each of the seven days, and the one pair of option values must reach
  // them all.
  for (std::size_t day = 0; day < 7; ++day) {
    EXPECT_EQ(config.PagingStart(day).view(), "00:00") << day;
    EXPECT_EQ(config.PagingEnd(day).view(), "23:59") << day;
  }

  const auto modem = Decode<ModemRaRecord>(dir.Read("RA/MODEM.RA"));
  EXPECT_EQ(modem.SendBreak(), 0);
  EXPECT_EQ(modem.SpeedSuffix().view(), "/ARQ");
}

TEST_F(SampleSystemTest, ARemoteCallerDecodesToWhatWasAsked) {
  SampleSystemOptions options;
  options.remote = true;
  options.speed = 19200;
  options.user_name = "Ann Other";
  options.avatar = true;
  options.minutes_left = 33;
  options.security = 250;
  ASSERT_EQ(Make(options), "");
  const auto info = Decode<ExitInfoRecord>(dir.Read("RA/NODE1/EXITINFO.BBS"));
  EXPECT_EQ(info.Speed(), 19200);
  EXPECT_EQ(info.UserName().view(), "Ann Other");
  // The fields from here to the birth date were not set above and show the sample's default
  // caller.
  EXPECT_EQ(info.UserCity().view(), "Springfield");
  EXPECT_EQ(info.UserHandle().view(), "Joe");
  EXPECT_EQ(info.DataPhone().view(), "555-0100");
  EXPECT_EQ(info.LastCallDate().view(), "06-14-95");
  EXPECT_EQ(info.BirthDate().view(), "03-15-70");
  // Equality on the whole byte also proves that no other attribute is set. Avatar is not among
  // them, as it has its bit in the second attribute byte.
  EXPECT_EQ(info.UserAttr(), user_attr::kAnsi | user_attr::kClearScreen);
  EXPECT_EQ(info.UserAttr2(), user_attr::kAvatar);
  EXPECT_EQ(info.Security(), 250);
  EXPECT_EQ(info.MinutesLeft(), 33);
  EXPECT_EQ(info.MinutesUsed(), 5);
  EXPECT_EQ(info.ScreenLength(), 24);
  EXPECT_EQ(info.DateFormat(), 1);
  EXPECT_EQ(info.StatusPage(), 1);

  std::vector<std::string> lines;
  ASSERT_TRUE(DosLines(dir.Read("RA/NODE1/DORINFO1.DEF"), lines));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3], "COM1");
  // The drop file has first and last name on separate lines, so "Ann Other" is split at the blank.
  // Indexes count from 0: these are lines seven and eight.
  EXPECT_EQ(lines[6], "Ann");
  EXPECT_EQ(lines[7], "Other");
}

TEST_F(SampleSystemTest, ALocalCallerHasSpeedZeroAndNoAnsiWhenAsked) {
  SampleSystemOptions options;
  options.speed = 9600;  // only a remote caller has a speed
  options.ansi = false;
  options.clear_screen = false;
  ASSERT_EQ(Make(options), "");
  const auto info = Decode<ExitInfoRecord>(dir.Read("RA/NODE1/EXITINFO.BBS"));
  EXPECT_EQ(info.Speed(), 0);
  // ANSI and clear-screen are the only two bits the default caller has here, so switching both off
  // must leave zero.
  EXPECT_EQ(info.UserAttr(), 0);
  EXPECT_EQ(info.UserAttr2(), 0);
}

TEST_F(SampleSystemTest, BytesNoFieldUsesCarryThePattern) {
  ASSERT_EQ(Make({}), "");
  const std::string file = dir.Read("RA/NODE1/EXITINFO.BBS");
  // Gaps between fields, and the tails of the texts of no fixed size.
  for (const std::size_t offset : {std::size_t{303}, std::size_t{353}, std::size_t{685}, std::size_t{728},
                                   std::size_t{1127}, std::size_t{1318}, std::size_t{1970}, std::size_t{2264},
                                   std::size_t{2362}, std::size_t{6 + 1 + 5}, std::size_t{544}, std::size_t{2139}}) {
    // The cast matters where char is signed: a pattern byte of 0x80 or more would otherwise
    // compare as a negative number.
    EXPECT_EQ(static_cast<std::uint8_t>(file[offset]), SamplePatternByte(offset)) << "offset " << offset;
  }
  // Inside fixed fields, behind their texts: zero.
  EXPECT_EQ(file[241 + 1 + 10 + 1], 0);
  EXPECT_EQ(file[1313 - 1], 0);  // DoorTime is empty until the kit writes it
}

TEST_F(SampleSystemTest, TheDropFileLengthCanBeChosen) {
  // 100 keeps only bytes 0 to 99 of the record, 2400 asks for more than the record holds, and 0
  // must still give a file, only an empty one.
  for (const std::size_t length : {std::size_t{100}, std::size_t{2400}, std::size_t{0}}) {
    SampleSystemOptions options;
    options.exitinfo_length = length;
    ASSERT_EQ(Make(options), "");
    const std::string file = dir.Read("RA/NODE1/EXITINFO.BBS");
    ASSERT_EQ(file.size(), length);
    // The same options give the record in memory, which serves as the expected content.
    const ExitInfoRecord full = SampleExitInfo(options);
    for (std::size_t i = 0; i < length; ++i) {
      // Past the end of the record the file goes on with the pattern for that offset, so the seam
      // lies exactly at kExitInfoSize.
      const std::uint8_t expected = i < kExitInfoSize ? full.Bytes()[i] : SamplePatternByte(i);
      // ASSERT stops at the first wrong byte, as one shifted field would otherwise report hundreds
      // of failures.
      ASSERT_EQ(static_cast<std::uint8_t>(file[i]), expected) << "length " << length << " offset " << i;
    }
  }
}

TEST_F(SampleSystemTest, ControlFileIsDosLinesFromTheOptions) {
  SampleSystemOptions options;
  options.headline = "Hello";
  options.pause_ms = 30;
  options.first_list = {"a", "b"};
  options.second_list = {};
  ASSERT_EQ(Make(options), "");
  // Each list is preceded by its count: 2 with two lines after it, then 0 with none. The count of
  // an empty list is still written, so a reader can tell where the file ends.
  EXPECT_EQ(dir.Read("DOORS/QUIBO/quibo.ctl"), "Hello\r\n30\r\n2\r\na\r\nb\r\n0\r\n");
}

TEST_F(SampleSystemTest, DisplayFilesLeaveTheAnimatedAreaFree) {
  ASSERT_EQ(Make({}), "");
  for (const char* name : {"DOORS/QUIBO/QUIBO.ASC", "DOORS/QUIBO/QUIBO.ANS"}) {
    const std::string file = dir.Read(name);
    for (const char c : file) {
      // Without the cast, characters from 0x80 up would be negative where char is signed and fail
      // the test against 0x20.
      const auto u = static_cast<unsigned char>(c);
      // Nothing the control-code expander would act on.
      EXPECT_TRUE(u >= 0x20 || u == '\r' || u == '\n' || u == kEscape) << name << " holds code " << int(u);
      EXPECT_NE(c, '`') << name;
    }
    const std::vector<std::string> rows = ScreenRows(file);
    EXPECT_LE(rows.size(), 23u) << name << ": the status line keeps rows 24 and 25";
    // Rows and columns count from 1 as on the screen, hence the - 1 at each index.
    for (std::size_t row = 1; row <= rows.size(); ++row) {
      const std::string& text = rows[row - 1];
      // At most 79 characters: a line that fills all 80 columns can move the cursor to the next
      // row by itself, and the CR LF would then add a blank one.
      EXPECT_LT(text.size(), 80u) << name << " row " << row;
      // The free area is rows 6 to 16 and columns 30 to 52, which makes 11 rows of 23 columns.
      if (row < 6 || row > 16) continue;
      // A line that ends before column 52 leaves the rest of the area blank, so the loop stops at
      // its length.
      for (std::size_t column = 30; column <= 52 && column <= text.size(); ++column) {
        EXPECT_EQ(text[column - 1], ' ') << name << " row " << row << " column " << column;
      }
    }
    // Row 17 is the first below the area, so the picture must reach at least that far.
    EXPECT_GE(rows.size(), 17u) << name << ": a frame around the area";
  }
}

TEST_F(SampleSystemTest, EnvironmentMapsDriveCToTheTree) {
  ASSERT_EQ(Make({}), "");
  // Single quotes keep the shell from touching the backslash in C:\RA. The temporary path is
  // expected unchanged, so it must not hold a single quote itself.
  EXPECT_EQ(dir.Read("sample.env"), "export TIVA_DRIVE_C='" + dir.path() + "'\nexport RA='C:\\RA'\n");
  // A quote cannot stand inside single quotes, so it is written as '\'': close the string, add an
  // escaped quote, open it again.
  EXPECT_EQ(SampleEnvironment("/it's"), "export TIVA_DRIVE_C='/it'\\''s'\nexport RA='C:\\RA'\n");
}

TEST_F(SampleSystemTest, EnvironmentNamesTheFolderTheTreeIsMovedTo) {
  SampleSystemOptions options;
  options.drive_path = "/srv/bbs/sample";
  ASSERT_EQ(Make(options), "");
  EXPECT_EQ(dir.Read("sample.env"), "export TIVA_DRIVE_C='/srv/bbs/sample'\nexport RA='C:\\RA'\n");
}

TEST_F(SampleSystemTest, OptionsLeaveFilesOut) {
  // The full tree comes first, so the checks below show that files of an earlier run are removed
  // and not just left unwritten.
  ASSERT_EQ(Make({}), "");
  SampleSystemOptions options;
  options.write_config = false;
  options.write_modem = false;
  options.write_control_file = false;
  options.multi_node = false;
  ASSERT_EQ(Make(options), "");
  EXPECT_FALSE(dir.Exists("RA/CONFIG.RA"));
  EXPECT_FALSE(dir.Exists("RA/MODEM.RA"));
  EXPECT_FALSE(dir.Exists("DOORS/QUIBO/quibo.ctl"));
  EXPECT_FALSE(dir.Exists("RA/NODE1/EXITINFO.BBS")) << "a single-node system keeps it in RA";
  EXPECT_TRUE(dir.Exists("RA/EXITINFO.BBS"));
  EXPECT_TRUE(dir.Exists("RA/DORINFO1.DEF"));
  // The node directory is made even for a single-node system; the kit tests start from it in both
  // cases.
  EXPECT_TRUE(dir.Exists("RA/NODE1"));
}

TEST_F(SampleSystemTest, UserOnHoldsTheCallerOnTheChosenNode) {
  struct Case {
    std::uint8_t node, user_on_nodes;
    bool caller_on_line;
    std::size_t records;
  };
  // The file has as many records as the larger of the two numbers: node 4 with 2 nodes asked for
  // gives 4. In the last case the caller is absent, so all 3 records are strangers.
  constexpr Case kCases[] = {
      {1, 1, true, 1}, {3, 5, true, 5}, {4, 2, true, 4}, {255, 1, true, 255}, {2, 3, false, 3},
  };
  for (const Case& c : kCases) {
    SampleSystemOptions options;
    options.node = c.node;
    options.user_on_nodes = c.user_on_nodes;
    options.caller_on_line = c.caller_on_line;
    ASSERT_EQ(Make(options), "");
    const std::string file = dir.Read("RA/USERON.BBS");
    // A uint8_t would be printed as a character, so it is turned into an int for the message.
    ASSERT_EQ(file.size(), c.records * kUserOnSize) << "node " << int(c.node);
    for (std::size_t i = 0; i < c.records; ++i) {
      const auto record = Decode<UserOnRecord>(file.substr(i * kUserOnSize, kUserOnSize));
      // Records count from 0 and nodes from 1, so the caller on node 3 is the record with i equal
      // to 2.
      const bool callers = i + 1 == c.node && c.caller_on_line;
      EXPECT_EQ(record.NodeNumber(), i + 1);
      // The strangers are numbered by node: the record for node 3 reads "Caller 3" with the alias
      // "Guest3".
      EXPECT_EQ(record.Name().view(), callers ? options.user_name : "Caller " + std::to_string(i + 1));
      EXPECT_EQ(record.Alias().view(), callers ? options.user_handle : "Guest" + std::to_string(i + 1));
      EXPECT_EQ(record.Location().view(), callers ? options.user_city : "Elsewhere");
      EXPECT_EQ(record.Status(), 0);
      // Bytes no field uses carry the pattern of their place in the file.
      for (const std::size_t offset : {73, 74, 102, 114, 213}) {
        // The pattern runs through the whole file instead of starting again with each record, so
        // the offset is taken from the start of the file.
        const std::size_t at = i * kUserOnSize + offset;
        ASSERT_EQ(static_cast<std::uint8_t>(file[at]), SamplePatternByte(at)) << "record " << i << " byte " << offset;
      }
    }
  }
}

TEST_F(SampleSystemTest, LimitsHoldARecordPerEntry) {
  SampleSystemOptions options;
  options.write_limits = true;
  // Each entry is security level, minutes and limit, the order --limits uses.
  options.limits = {{10, 30, 100}, {50, 90, 500}};
  ASSERT_EQ(Make(options), "");
  const std::string file = dir.Read("RA/LIMITS.RA");
  ASSERT_EQ(file.size(), 2 * kLimitsRaSize);
  const auto second = Decode<LimitsRaRecord>(file.substr(kLimitsRaSize));
  EXPECT_EQ(second.Security(), 50);
  EXPECT_EQ(second.MinutesAllowed(), 90);
  // An entry has a single limit, and the record must return it for each of these speeds, including
  // 0 for a local caller.
  for (const std::uint16_t speed : {0, 300, 2400, 19200, 38400}) EXPECT_EQ(second.LimitFor(speed), 500) << speed;
  EXPECT_EQ(Decode<LimitsRaRecord>(file.substr(0, kLimitsRaSize)).Security(), 10);

  // write_limits is still set, so a list without entries gives an empty file, which is not the
  // same as no file.
  options.limits.clear();
  ASSERT_EQ(Make(options), "");
  EXPECT_TRUE(dir.Exists("RA/LIMITS.RA"));
  EXPECT_EQ(dir.Read("RA/LIMITS.RA"), "");
}

TEST_F(SampleSystemTest, NodeFilesAreLeftOutWhenNotAskedFor) {
  SampleSystemOptions options;
  options.write_limits = true;
  options.limits = {{10, 30, 100}};
  // Both files must exist first, or their absence later would prove nothing.
  ASSERT_EQ(Make(options), "");
  ASSERT_TRUE(dir.Exists("RA/USERON.BBS"));
  ASSERT_TRUE(dir.Exists("RA/LIMITS.RA"));
  ASSERT_EQ(Make({}), "");
  EXPECT_FALSE(dir.Exists("RA/LIMITS.RA")) << "no LIMITS.RA by default";
  options = {};
  options.write_user_on = false;
  ASSERT_EQ(Make(options), "");
  EXPECT_FALSE(dir.Exists("RA/USERON.BBS"));
}

TEST_F(SampleSystemTest, PagingHoursAndTheNodeFilesDirectoryGoIntoConfig) {
  SampleSystemOptions options;
  options.paging_start = "22:00";
  options.paging_end = "06:00";
  options.node_files_dir = true;
  options.command_codes = true;
  ASSERT_EQ(Make(options), "");
  const auto config = Decode<ConfigRaRecord>(dir.Read("RA/CONFIG.RA"));
  for (std::size_t day = 0; day < 7; ++day) {
    EXPECT_EQ(config.PagingStart(day).view(), "22:00") << day;
    EXPECT_EQ(config.PagingEnd(day).view(), "06:00") << day;
  }
  // This directory is stored without a closing backslash, unlike TextFilesDir, so whoever builds a
  // path from it has to add one.
  EXPECT_EQ(config.NodeFilesDir().view(), "C:\\RA\\NODES");
  EXPECT_EQ(config.CommandBufferFlag(), 1);
  EXPECT_TRUE(dir.Exists("RA/NODES"));
}

TEST_F(SampleSystemTest, FunctionKeysAndTheShellOptionGoIntoConfigAtTheirOffsets) {
  // Raw offsets are used on purpose in place of the record's accessors: a wrong offset shared by
  // writer and reader would not show through them. A key takes 61 bytes, a length byte and up to
  // 60 characters, so key 10 starts at 1552 + 9 * 61 = 2101.
  constexpr std::size_t kFirstKey = 1552;
  constexpr std::size_t kKeySize = 61;
  constexpr std::size_t kShellOption = 3026;
  ASSERT_EQ(Make({}), "");
  std::string file = dir.Read("RA/CONFIG.RA");
  for (std::size_t key = 0; key < 10; ++key) EXPECT_EQ(file[kFirstKey + key * kKeySize], 0) << "key " << key + 1;
  EXPECT_EQ(file[kShellOption], 0);

  SampleSystemOptions options;
  options.function_keys[0] = "#BULLET";
  options.function_keys[9] = std::string(60, 'z');
  // The command line refuses more than 60 characters, but options filled in directly can hold
  // more. The writer then cuts the text to the field, so key 6 is not overwritten.
  options.function_keys[4] = std::string(70, 'y');
  options.shell_through_hook = true;
  ASSERT_EQ(Make(options), "");
  file = dir.Read("RA/CONFIG.RA");
  EXPECT_EQ(file.substr(kFirstKey, 8), "\x07#BULLET");
  // 0x3C is 60, the length byte in front of the 60 characters.
  EXPECT_EQ(file.substr(kFirstKey + 9 * kKeySize, kKeySize), "\x3C" + std::string(60, 'z')) << "the last key";
  EXPECT_EQ(file.substr(kFirstKey + 4 * kKeySize, kKeySize), "\x3C" + std::string(60, 'y')) << "cut to the field";
  EXPECT_EQ(file[kFirstKey + kKeySize], 0) << "key 2 stays empty";
  EXPECT_EQ(file[kShellOption], 1);
  EXPECT_EQ(file.substr(kShellOption + 1, 12), std::string(12, '\0')) << "NodeFilesDir still empty";
}

TEST_F(SampleSystemTest, PromptsThatDoNotFitInALanguageFileAreAnError) {
  SampleSystemOptions options;
  // Number and length are each the largest the command line accepts, and together they make 255000
  // bytes of text.
  for (std::uint16_t n = 1; n <= 1000; ++n) options.prompts[n] = std::string(255, 'p');
  EXPECT_EQ(Make(options), "the prompts do not fit in a language file");
}

TEST_F(SampleSystemTest, PageStatAndNodeMessagesAreWrittenWhereAskedAndNowhereElse) {
  struct Case {
    std::string name;
    SampleSystemOptions options;
    std::vector<std::pair<std::string, std::string>> files;  // path, bytes
    std::vector<std::string> absent;
  };
  SampleSystemOptions page_stat;
  // The option holds only the value, and the writer adds the line end: "2" becomes "2\r\n". Node
  // messages are written as they are.
  page_stat.page_stat = "2";
  SampleSystemOptions messages;
  // A message without text still gets its file, with no bytes in it.
  messages.node_messages = {{1, "Hi\x01 there\r\n"}, {12, ""}};
  SampleSystemOptions in_nodes = messages;
  in_nodes.node_files_dir = true;
  const Case cases[] = {
      {"the defaults", {}, {}, {"RA/PageStat.RA", "RA/NODE1.RA", "RA/NODES"}},
      {"PageStat.RA", page_stat, {{"RA/PageStat.RA", "2\r\n"}}, {"RA/NODE1.RA"}},
      {"messages in the system directory",
       messages,
       {{"RA/NODE1.RA", "Hi\x01 there\r\n"}, {"RA/NODE12.RA", ""}},
       {"RA/PageStat.RA", "RA/NODES"}},
      {"messages in the node files directory",
       in_nodes,
       {{"RA/NODES/NODE1.RA", "Hi\x01 there\r\n"}, {"RA/NODES/NODE12.RA", ""}},
       {"RA/NODE1.RA", "RA/NODE12.RA"}},
  };
  for (const Case& c : cases) {
    // Whatever an earlier tree held goes, whatever the case of its name.
    dir.Write("RA/pagestat.ra", "3\r\n");
    // Old messages have to go even for nodes the new options never mention, such as 7, or the door
    // would find a message nobody asked for.
    dir.Write("RA/node1.ra", "old\r\n");
    dir.Write("RA/NODE7.RA", "old\r\n");
    if (dir.Exists("RA/NODES")) dir.Write("RA/NODES/Node7.Ra", "old\r\n");
    ASSERT_EQ(Make(c.options), "") << c.name;
    for (const auto& [path, bytes] : c.files) EXPECT_EQ(dir.Read(path), bytes) << c.name << ": " << path;
    for (const std::string& path : c.absent) EXPECT_FALSE(dir.Exists(path)) << c.name << ": " << path;
    // This name differs only in case from the PageStat.RA that one case writes, so the check needs
    // a file system that tells upper from lower case.
    EXPECT_FALSE(dir.Exists("RA/pagestat.ra")) << c.name;
    EXPECT_FALSE(dir.Exists("RA/node1.ra")) << c.name;
    EXPECT_FALSE(dir.Exists("RA/NODE7.RA")) << c.name;
    EXPECT_FALSE(dir.Exists("RA/NODES/Node7.Ra")) << c.name;
  }
}

// The kit itself finds and reads the generated system from the node
// directory, as the door would.
class SampleSystemKitTest : public SampleSystemTest {
 protected:
  // Puts the kit in the place of a door started in the node directory, then runs its detection and
  // drop-file readers on state. The tree must have been written before. It returns void so that
  // ASSERT can be used.
  void ReadAsTheDoorWould() {
    // Maps the drive C of the paths in the records to the tree, so it has to be set before the kit
    // looks for any file.
    t.environment.Set("TIVA_DRIVE_C", dir.path());
    t.environment.Set("RA", "C:\\RA");
    // The current directory belongs to the whole process, so it is noted here and restored at the
    // end.
    const IoValue<std::string> start = t.files.CurrentDirectory();
    ASSERT_TRUE(start.ok());
    ASSERT_TRUE(t.files.ChangeDirectory(dir.path() + "/RA/NODE1").ok());
    state.output.StdOut = &sink;
    // The closing slash is needed, as file names are appended directly to CurrentDir.
    state.files.CurrentDir = dir.path() + "/RA/NODE1/";
    state.files.ExitInfoPath = t.files.FullPath(state.files.CurrentDir + "EXITINFO.BBS");
    DetectBbs(state);
    ReadExitInfo(state);
    ReadDorInfo(state);
    ASSERT_TRUE(t.files.ChangeDirectory(start.value).ok());
  }
  // Must be declared before state, which is built from its platform; members are initialised in
  // the order of their declaration.
  TestPlatform t;
  HookedDoorState state{t.platform};
  RecordingSink sink;
};

TEST_F(SampleSystemKitTest, MultiNode) {
  SampleSystemOptions options;
  options.remote = true;
  options.com_port = "COM2";
  ASSERT_EQ(Make(options), "");
  ReadAsTheDoorWould();
  // The readers had nothing to print about the generated files.
  EXPECT_EQ(sink.text(), "");
  EXPECT_EQ(state.files.BbsKind, bbs_kind::kRemoteAccess);
  EXPECT_EQ(state.files.SystemDir, "C:\\RA\\");
  EXPECT_EQ(state.files.ModemRa.SpeedSuffix().view(), "/ARQ");
  EXPECT_TRUE(state.files.ExitInfoRead);
  // The speed was not set above, so this is the default for a remote caller.
  EXPECT_EQ(state.files.ExitInfo.Speed(), 38400);
  EXPECT_TRUE(state.output.AnsiOn);
  EXPECT_FALSE(state.output.AvatarOn);
  // The port is kept as a number, taken from the "COM2" line of the drop file.
  EXPECT_EQ(state.files.DorInfoPort, 2);
}

TEST_F(SampleSystemKitTest, SingleNode) {
  SampleSystemOptions options;
  options.multi_node = false;
  options.remote = true;
  options.speed = 2400;
  ASSERT_EQ(Make(options), "");
  ReadAsTheDoorWould();
  // The door still starts in NODE1, but ends up with the drop file in the system directory.
  EXPECT_EQ(state.files.ExitInfoPath, "C:\\RA\\EXITINFO.BBS");
  EXPECT_EQ(state.files.ExitInfo.Speed(), 2400);
  EXPECT_EQ(state.files.DorInfoPort, 1);
}

TEST_F(SampleSystemKitTest, TheCallersNodeComesFromUserOn) {
  SampleSystemOptions options;
  options.node = 3;
  options.user_on_nodes = 4;
  ASSERT_EQ(Make(options), "");
  ReadAsTheDoorWould();
  EXPECT_EQ(ReadUserOn(state), UserOnSearch::kFound);
  EXPECT_EQ(state.NodeNumber, 3);
  // The index counts records from 0, so node 3 is record 2.
  EXPECT_EQ(state.files.UserOnIndex, 2);

  options.caller_on_line = false;
  // Only the tree is new; state keeps the caller and the paths read before, and the search below
  // runs against the rewritten USERON.BBS.
  ASSERT_EQ(Make(options), "");
  // Reset so that the 3 of the first search cannot be taken for a result of the second. A failed
  // search must leave this number alone.
  state.NodeNumber = 1;
  EXPECT_EQ(ReadUserOn(state), UserOnSearch::kCallerMissing);
  EXPECT_EQ(state.NodeNumber, 1);
  EXPECT_TRUE(state.files.NodeUnknown);
}

TEST_F(SampleSystemKitTest, LimitsApplyToANewSecurityLevel) {
  SampleSystemOptions options;
  options.write_limits = true;
  options.limits = {{10, 30, 100}, {50, 90, 500}, {100, 120, 1000}};
  options.minutes_used = 30;
  ASSERT_EQ(Make(options), "");
  ReadAsTheDoorWould();
  // There is no entry for level 60, so the nearest one below it, 50, applies: 90 minutes less the
  // 30 already used leaves 60, and the limit becomes 500. The caller's own level stays 60.
  ApplySecurity(state, 60);
  EXPECT_EQ(state.files.ExitInfo.Security(), 60);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 60);
  EXPECT_EQ(state.files.ExitInfo.LimitForSpeed(), 500);
}

TEST_F(SampleSystemKitTest, TheLanguageFileHoldsTheGivenPromptsOverTheSamplesOwn) {
  struct Case {
    std::string name;
    std::map<std::uint16_t, std::string> prompts;
    std::uint16_t count;
    std::vector<std::pair<std::uint16_t, std::string>> expected;
  };
  const std::string shell_out = "The SysOp has gone to DOS for a moment, please wait...";
  const std::string built_in_37 = "Sorry, but your access to this system has been suspended by the sysop.";
  // The count follows the highest prompt number, 73 from the sample's own texts or 473 once that
  // one is given. Numbers in between without a text, such as 300, read as empty, and so does 473
  // when it lies beyond the count. A given text wins even when it is empty, as 73 shows in the
  // second case.
  const Case cases[] = {
      {"the sample's own", {}, 73, {{72, shell_out}, {73, "The SysOp is back."}, {37, built_in_37}, {473, ""}}},
      {"the shell and function-key texts",
       {{72, "Away"}, {73, ""}, {473, "Running your key"}},
       473,
       {{72, "Away"}, {73, ""}, {473, "Running your key"}, {68, "YN= `A14:Continue? [Yes/no/=]"}, {300, ""}}},
      {"a built-in text replaced", {{37, "Locked"}}, 73, {{37, "Locked"}, {72, shell_out}}},
  };
  for (const Case& c : cases) {
    SampleSystemOptions options;
    options.prompts = c.prompts;
    ASSERT_EQ(Make(options), "") << c.name;
    ReadAsTheDoorWould();
    LoadLanguage(state);
    EXPECT_EQ(state.text.Language.RalPromptCount, c.count) << c.name;
    for (const auto& [number, text] : c.expected) EXPECT_EQ(GetPrompt(state, number).view(), text) << c.name;
    // Each pass writes a new language file, so the old one is closed before the next tree is made.
    CloseLanguage(state);
  }
}

TEST_F(SampleSystemKitTest, TheDoorFindsItsNodeFilesAndPagingWhereTheTreeHasThem) {
  for (const bool node_files_dir : {false, true}) {
    SampleSystemOptions options;
    options.node_files_dir = node_files_dir;
    options.page_stat = "2";
    options.paging_start = "08:00";
    options.node_messages = {{1, "Hello\r\n"}};
    ASSERT_EQ(Make(options), "");
    ReadAsTheDoorWould();
    // Set by hand because this test does not look the node up in USERON.BBS; the number becomes
    // part of the file names below.
    state.NodeNumber = 1;
    EXPECT_EQ(ReadPageStat(state), page_stat::kOff);
    EXPECT_EQ(state.files.ConfigRa.PagingStart(3).view(), "08:00");
    const IoValue<FileHandle> message = t.files.Open(NodeMessagePath(state), open_mode::kRead);
    EXPECT_TRUE(message.ok()) << NodeMessagePath(state);
    // Only a handle that was really opened may be closed.
    if (message.ok()) (void)t.files.Close(message.value);
    // NodeFilesDir comes without a closing backslash, so the right path here also shows that one
    // is put in before the name.
    EXPECT_EQ(UserDoesPath(state), node_files_dir ? "C:\\RA\\NODES\\UserDoes.1" : "C:\\RA\\UserDoes.1");
  }
}

}  // namespace
}  // namespace tiva
