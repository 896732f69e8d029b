/*
 * Runs DetectBbs and FileExists against files in a temporary directory mapped as drive C:, with
 * the door standing in NODE1 and the RA variable naming C:\RA. The DetectBbs tests place CONFIG.RA
 * and MODEM.RA images, or leave them out, then check the state it fills, the text it writes and,
 * where it halts, how the program ends. Marker values set beforehand show which file was read and
 * which fields were left alone. Two tests put FaultyFiles in front of the platform's files to fail
 * or shorten reads.
 */
#include "kit/bbsfiles/bbs_detect.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/core/program_end.h"
#include "kit/core/program_end_testing.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// Compared with the whole output, so the leading space and the CR LF count. A hex escape takes in
// every hex digit that follows, and the space after \xFE ends it.
constexpr std::string_view kNoBbs = " \xFE No BBS system detected, halting !\r\n";
constexpr std::string_view kIncompatible = " \xFE Incompatible Remote Access version\r\n";

// The defaults describe a system that is accepted: 0x0200 is 512, the lowest version let through,
// and MultiNode 1 leaves ExitInfoPath as it was.
ConfigRaRecord Config(std::uint16_t version = 0x0200, std::string_view system_path = "C:\\RA\\") {
  ConfigRaRecord config;
  config.SetConfigVersion(version);
  config.SetSystemPath(system_path);
  config.SetMultiNode(1);
  return config;
}

// The suffix serves as a marker that tells which MODEM.RA was read, or that none was.
ModemRaRecord Modem(std::string_view suffix) {
  ModemRaRecord modem;
  modem.SetSpeedSuffix(suffix);
  return modem;
}

// Drive C: is the temporary directory; the door runs in C:\NODE1 and the
// BBS lives in C:\RA.
class BbsDetectTest : public ::testing::Test {
 protected:
  // The starting directory is saved before the change to NODE1, because the destructor has to go
  // back to it while dir still exists.
  BbsDetectTest() {
    t.environment.Set("TIVA_DRIVE_C", dir.path());
    t.environment.Set("RA", "C:\\RA");
    dir.MakeDir("RA");
    dir.MakeDir("NODE1");
    const IoValue<std::string> start = t.files.CurrentDirectory();
    EXPECT_TRUE(start.ok());
    start_dir_ = start.value;
    EXPECT_TRUE(t.files.ChangeDirectory(dir.Path("NODE1")).ok());
    state.output.StdOut = &sink;
    state.files.CurrentDir = dir.Path("NODE1") + "/";
    // A marker: it stays "preset" unless DetectBbs moves the drop file to the system directory.
    state.files.ExitInfoPath = "preset";
  }
  ~BbsDetectTest() override { EXPECT_TRUE(t.files.ChangeDirectory(start_dir_).ok()); }

  template <std::size_t N>
  static bool SameBytes(const RecordImage<N>& a, const RecordImage<N>& b) {
    // Both images have the same N, so the second range needs no length check.
    return std::equal(a.Bytes().begin(), a.Bytes().end(), b.Bytes().begin());
  }

  // Must be declared before state, whose initialiser takes t.platform.
  TestPlatform t;
  HookedDoorState state{t.platform};
  RecordingSink sink;
  TempDir dir;

 private:
  std::string start_dir_;
};

TEST_F(BbsDetectTest, ConfigOnlyInTheRaDirectoryIsReadFromThere) {
  ConfigRaRecord config = Config();
  config.SetStatusFore(3);
  dir.Write("RA/CONFIG.RA", config.Bytes());
  dir.Write("RA/MODEM.RA", Modem("/ARQ").Bytes());

  DetectBbs(state);
  EXPECT_EQ(state.files.BbsKind, bbs_kind::kRemoteAccess);
  EXPECT_TRUE(state.files.ConfigRead);
  EXPECT_EQ(state.files.SystemDir, "C:\\RA\\");
  EXPECT_TRUE(SameBytes(state.files.ConfigRa, config));
  EXPECT_EQ(state.files.ModemRa.SpeedSuffix().view(), "/ARQ");
  EXPECT_EQ(state.files.ExitInfoPath, "preset") << "a multi-node system keeps the drop file in the node";
  EXPECT_EQ(sink.text(), "");
}

// The two directories hold different markers, 3 and /ARQ against 9 and /NODE. The local files also
// have mixed-case names, so the lookup has to ignore case.
TEST_F(BbsDetectTest, ConfigInTheCurrentDirectoryWins) {
  ConfigRaRecord system = Config();
  system.SetStatusFore(3);
  ConfigRaRecord local = Config();
  local.SetStatusFore(9);
  dir.Write("RA/CONFIG.RA", system.Bytes());
  dir.Write("RA/MODEM.RA", Modem("/ARQ").Bytes());
  dir.Write("NODE1/config.ra", local.Bytes());
  dir.Write("NODE1/Modem.Ra", Modem("/NODE").Bytes());

  DetectBbs(state);
  EXPECT_EQ(state.files.ConfigRa.StatusFore(), 9);
  EXPECT_EQ(state.files.ModemRa.SpeedSuffix().view(), "/NODE");
}

// MODEM.RA lies only in C:\RA, and with RA unset the system path inside CONFIG.RA is the one way
// to reach it.
TEST_F(BbsDetectTest, ConfigInTheCurrentDirectoryIsFoundWithoutTheVariable) {
  t.environment.Unset("RA");
  dir.Write("NODE1/CONFIG.RA", Config().Bytes());
  dir.Write("RA/MODEM.RA", Modem("/ARQ").Bytes());
  DetectBbs(state);
  EXPECT_EQ(state.files.BbsKind, bbs_kind::kRemoteAccess);
  EXPECT_EQ(state.files.SystemDir, "C:\\RA\\") << "from the configuration's own path";
  EXPECT_EQ(state.files.ModemRa.SpeedSuffix().view(), "/ARQ");
}

// Halting for want of a BBS is an ordinary end: exit code 0 and no fault location, unlike a read
// error.
TEST_F(BbsDetectTest, NoConfigAnywhereHalts) {
  struct Case {
    const char* what;
    bool variable;
  };
  for (const Case c : {Case{"RA unset", false}, Case{"RA names a directory without it", true}}) {
    if (!c.variable) t.environment.Unset("RA");
    // A new sink for each pass keeps the text of an earlier halt out of the comparison.
    RecordingSink out;
    state.output.StdOut = &out;
    const ProgramEnd end = Ends([&] { DetectBbs(state); });
    EXPECT_EQ(end.code, 0) << c.what;
    EXPECT_FALSE(end.has_fault_location) << c.what;
    EXPECT_EQ(out.text(), kNoBbs) << c.what;
    EXPECT_EQ(state.files.BbsKind, bbs_kind::kNone) << c.what;
    EXPECT_EQ(state.files.BbsTypeSelection, 0u) << c.what;
  }
}

TEST_F(BbsDetectTest, VersionsFrom512AreAccepted) {
  struct Case {
    std::uint16_t version;
    bool accepted;
  };
  // 511 and 512 sit on either side of the limit. 0xFFFF shows that the version is compared
  // unsigned: as a signed 16-bit number it would be -1 and be refused.
  constexpr Case kCases[] = {{511, false}, {512, true}, {0x0300, true}, {0, false}, {0xFFFF, true}};
  dir.Write("RA/MODEM.RA", Modem("/ARQ").Bytes());
  for (const Case& c : kCases) {
    dir.Write("RA/CONFIG.RA", Config(c.version).Bytes());
    RecordingSink out;
    state.output.StdOut = &out;
    state.files.ConfigRead = false;
    // The state is shared by all passes. Without this, the /ARQ read for 0x0300 would still be
    // there when version 0 is refused, and the check that MODEM.RA was not read would fail.
    state.files.ModemRa.Clear();
    if (c.accepted) {
      DetectBbs(state);
      EXPECT_EQ(state.files.BbsKind, bbs_kind::kRemoteAccess) << c.version;
      EXPECT_EQ(out.text(), "") << c.version;
    } else {
      const ProgramEnd end = Ends([&] { DetectBbs(state); });
      EXPECT_EQ(end.code, 0) << c.version;
      EXPECT_EQ(out.text(), kIncompatible) << c.version;
      EXPECT_EQ(state.files.ModemRa.SpeedSuffix().view(), "") << "Modem.RA is not read for version " << c.version;
    }
  }
}

TEST_F(BbsDetectTest, AShortConfigIsReadAndTheRestKeepsTheDefaults) {
  const ConfigRaRecord config = Config(0x0200, "C:\\RA");
  // Only 1400 of the 6331 bytes are written. SystemPath lies within them, while LogFile,
  // StatusBack and MultiNode keep what the state held: MultiNode ends as 0 although Config sets it
  // to 1.
  dir.Write("RA/CONFIG.RA", config.Bytes().first(1400));
  dir.Write("RA/MODEM.RA", Modem("/ARQ").Bytes());
  state.files.ConfigRa.SetLogFile("C:\\DOOR\\TIVA.LOG");
  state.files.ConfigRa.SetStatusBack(7);

  DetectBbs(state);
  EXPECT_EQ(state.files.BbsKind, bbs_kind::kRemoteAccess);
  EXPECT_EQ(sink.text(), "");
  EXPECT_EQ(state.files.ConfigRa.SystemPath().view(), "C:\\RA");
  EXPECT_EQ(state.files.ConfigRa.LogFile().view(), "C:\\DOOR\\TIVA.LOG");
  EXPECT_EQ(state.files.ConfigRa.StatusBack(), 7);
  EXPECT_EQ(state.files.ConfigRa.MultiNode(), 0);
}

// The path is given without a final backslash, so this also checks that one is added before
// EXITINFO.BBS is joined to it.
TEST_F(BbsDetectTest, SingleNodeSystemsKeepTheDropFileInTheSystemDirectory) {
  ConfigRaRecord config = Config(0x0200, "C:\\RA");
  config.SetMultiNode(0);
  dir.Write("RA/CONFIG.RA", config.Bytes());
  dir.Write("RA/MODEM.RA", Modem("").Bytes());
  DetectBbs(state);
  EXPECT_EQ(state.files.SystemDir, "C:\\RA\\");
  EXPECT_EQ(state.files.ExitInfoPath, "C:\\RA\\EXITINFO.BBS");
}

// CONFIG.RA is found through RA, yet its blank system path then takes the place of C:\RA. No
// MODEM.RA is written, hence the message, which does not stop the door.
TEST_F(BbsDetectTest, AnEmptySystemPathReplacesTheVariable) {
  dir.Write("RA/CONFIG.RA", Config(0x0200, "").Bytes());
  DetectBbs(state);
  EXPECT_EQ(state.files.SystemDir, "");
  EXPECT_EQ(sink.text(), "\xFE Error opening MODEM.RA\r\n");
}

TEST_F(BbsDetectTest, AMissingModemFileIsReportedAndTheDoorGoesOn) {
  dir.Write("RA/CONFIG.RA", Config().Bytes());
  // Changed beforehand so that the last check asks for a record put back to its defaults, not one
  // left as the state held it.
  state.files.ModemRa.SetSendBreak(0);
  DetectBbs(state);
  EXPECT_EQ(state.files.BbsKind, bbs_kind::kRemoteAccess);
  EXPECT_EQ(sink.text(), "\xFE Error opening MODEM.RA\r\n");
  EXPECT_TRUE(SameBytes(state.files.ModemRa, ModemRaRecord{}));
}

TEST_F(BbsDetectTest, AConfigThatIsFoundButCannotBeOpenedEndsAsNoBbs) {
  dir.Write("RA/CONFIG.RA", Config().Bytes());
  // Holding the file open with deny-all lets it be found while a second open fails.
  const IoValue<FileHandle> held = t.files.Open(dir.Path("RA/CONFIG.RA"), open_mode::kReadWrite | open_mode::kDenyAll);
  ASSERT_TRUE(held.ok());
  const ProgramEnd end = Ends([&] { DetectBbs(state); });
  EXPECT_EQ(end.code, 0);
  // Both messages are expected, the open error first. The std::string conversion is needed because
  // a literal and a string_view cannot be added.
  EXPECT_EQ(sink.text(), "\xFE Error opening CONFIG.RA!\r\n" + std::string(kNoBbs));
  EXPECT_FALSE(state.files.ConfigRead);
  EXPECT_TRUE(t.files.Close(held.value).ok());
}

// FaultyFiles still forwards Open, so only the read fails. The DOS error becomes the exit code,
// and the fault location sets this apart from a halt.
TEST_F(BbsDetectTest, ReadErrorsAreRunTimeErrors) {
  dir.Write("RA/CONFIG.RA", Config().Bytes());
  FaultyFiles files(t.files);
  t.platform.files = &files;
  files.read_error = dos_error::kAccessDenied;
  const ProgramEnd end = Ends([&] { DetectBbs(state); });
  EXPECT_EQ(end.code, 5);
  EXPECT_TRUE(end.has_fault_location);
}

TEST_F(BbsDetectTest, ConfigIsReadWholeWhenReadsComeByteByByte) {
  ConfigRaRecord config = Config();
  // Each byte takes the low eight bits of its index, for example 2000 (0x7D0) gives 0xD0, so lost
  // or shifted bytes show up in the comparison.
  for (std::size_t i = 2000; i < kConfigRaSize; ++i) config.Bytes()[i] = static_cast<std::uint8_t>(i);
  dir.Write("RA/CONFIG.RA", config.Bytes());
  dir.Write("RA/MODEM.RA", Modem("/ARQ").Bytes());
  FaultyFiles files(t.files);
  t.platform.files = &files;
  // One Read now yields a single byte, so both records arrive whole only if the reader repeats
  // until they are full.
  files.max_read = 1;
  DetectBbs(state);
  EXPECT_TRUE(SameBytes(state.files.ConfigRa, config));
  EXPECT_EQ(state.files.ModemRa.SpeedSuffix().view(), "/ARQ");
}

TEST_F(BbsDetectTest, RegisteredTypesAreTriedInOrderUntilOneDetects) {
  std::string tried;
  state.files.BbsTypes.resize(4);
  // The comma operator logs the call and then returns the result. Entry 1 declines, entry 2
  // accepts and entry 3 must not be reached, which leaves "12". Entry 0 gets no detector here.
  state.files.BbsTypes[1].detect = [&] { return tried += '1', false; };
  state.files.BbsTypes[2].detect = [&] { return tried += '2', true; };
  state.files.BbsTypes[3].detect = [&] { return tried += '3', true; };
  DetectBbs(state);
  EXPECT_EQ(tried, "12");
  EXPECT_EQ(state.files.BbsKind, bbs_kind::kRegistered);
  EXPECT_EQ(state.files.BbsTypeSelection, 2u);
  EXPECT_EQ(sink.text(), "");
}

TEST_F(BbsDetectTest, RegisteredTypesAreNotAskedWhenRemoteAccessIsFound) {
  dir.Write("RA/CONFIG.RA", Config().Bytes());
  dir.Write("RA/MODEM.RA", Modem("").Bytes());
  bool asked = false;
  state.files.BbsTypes.resize(2);
  // It would accept if called, so a selection still at 0 confirms that it was passed over.
  state.files.BbsTypes[1].detect = [&] { return asked = true; };
  DetectBbs(state);
  EXPECT_FALSE(asked);
  EXPECT_EQ(state.files.BbsTypeSelection, 0u);
}

TEST_F(BbsDetectTest, FileExistsLooksInTheCurrentDirectoryThenTheVariablesDirectory) {
  dir.Write("NODE1/HERE.TXT", "x");
  dir.Write("RA/THERE.TXT", "x");
  t.environment.Set("WITHSLASH", "C:\\RA\\");
  t.environment.Set("HOSTDIR", dir.Path("RA"));
  struct Case {
    const char* name;
    const char* variable;
    bool exists;
  };
  // HERE.TXT is only in NODE1 and is found even when the variable is unset. THERE.TXT is only in
  // RA and needs a variable, which may hold a DOS path with or without the final backslash, or a
  // host path.
  constexpr Case kCases[] = {
      {"HERE.TXT", "RA", true},         {"here.txt", "UNSET", true},    {"THERE.TXT", "RA", true},
      {"there.txt", "WITHSLASH", true}, {"THERE.TXT", "HOSTDIR", true}, {"THERE.TXT", "UNSET", false},
      {"NOWHERE.TXT", "RA", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FileExists(state, c.name, c.variable), c.exists) << c.name << " with " << c.variable;
  }
}

}  // namespace
}  // namespace tiva
