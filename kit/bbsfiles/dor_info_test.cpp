/*
 * Checks how the COM port gets from DorInfo1.Def into DorInfoPort. One test calls the
 * line-to-number function directly; the rest write files into a node directory and a system
 * directory and run the reader on them. The fixture turns MultiNode on, so the node's copy is read
 * unless a test switches it off.
 */
#include "kit/bbsfiles/dor_info.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/core/program_end.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// Three lines stand before the port line to make it the fourth, the one the reader stops at.
std::string DorInfo(std::string_view port_line) {
  return "Sample BBS\r\nSample\r\nSysop\r\n" + std::string(port_line) + "\r\n38400 BAUD,N,8,1\r\n0\r\n";
}

TEST(DorInfoPortOfTest, TheFourthCharacterCounts) {
  struct Case {
    std::string_view line;
    std::uint8_t port;
  };
  // The character is not checked for being a digit: 'A' is 65 - 48 = 17, and a space is 32 - 48 =
  // -16, which wraps to 240. With fewer than four characters the result is 0.
  constexpr Case kCases[] = {
      {"COM1", 1}, {"COM2", 2}, {"COM3xyz", 3}, {"COM0", 0},   {"com9", 9},
      {"COM", 0},  {"", 0},     {"COMA", 17},   {"COM ", 240},  // the code minus '0', modulo 256
  };
  for (const Case& c : kCases) EXPECT_EQ(DorInfoPortOf(c.line), c.port) << '"' << c.line << '"';
}

class DorInfoTest : public ::testing::Test {
 protected:
  DorInfoTest() {
    state.output.StdOut = &sink;
    dir.MakeDir("NODE1");
    dir.MakeDir("RA");
    state.files.CurrentDir = dir.Path("NODE1") + "/";
    state.files.SystemDir = dir.Path("RA") + "/";
    state.files.ConfigRa.SetMultiNode(1);
  }

  TestPlatform t;
  HookedDoorState state{t.platform};
  RecordingSink sink;
  TempDir dir;
};

TEST_F(DorInfoTest, PortFromTheFourthLineWhetherReadsComeWholeOrByteByByte) {
  dir.Write("NODE1/DORINFO1.DEF", DorInfo("COM2"));
  FaultyFiles files(t.files);
  t.platform.files = &files;
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
    files.max_read = piece;
    // Cleared for each pass, so the second cannot succeed on the first one's result.
    state.files.DorInfoPort = 0;
    ReadDorInfo(state);
    EXPECT_EQ(state.files.DorInfoPort, 2) << "reads of at most " << piece << " bytes";
  }
  EXPECT_EQ(sink.text(), "");
}

TEST_F(DorInfoTest, PortLines) {
  struct Case {
    std::string file;
    std::uint8_t port;
  };
  // A file that ends early yields empty lines, so the port becomes 0 rather than an error. In the
  // Ctrl-Z row the octal escape takes three digits at most, so "\0323" is the end mark followed by
  // the character 3.
  const Case cases[] = {
      {DorInfo("COM3 and more"), 3},
      {DorInfo("CO"), 0},
      {"one\r\ntwo\r\nthree\r\n", 0},  // no fourth line
      {"", 0},
      {std::string(300, 'x') + "\r\n2\r\n3\r\nCOM4\r\n", 4},  // a long line is skipped whole
      {"1\r\n2\r\n3\r\nCOM5", 5},                             // no line end at the end
      {"1\r\n2\r\n\0323\r\nCOM6\r\n", 0},                     // Ctrl-Z ends the file
  };
  for (const Case& c : cases) {
    dir.Write("NODE1/DORINFO1.DEF", c.file);
    // No row expects 99, so a port of 0 shows that the reader stored it.
    state.files.DorInfoPort = 99;
    ReadDorInfo(state);
    EXPECT_EQ(state.files.DorInfoPort, c.port) << c.file.substr(0, 40);
  }
}

TEST_F(DorInfoTest, MultiNodeChoosesTheDirectory) {
  dir.Write("NODE1/DorInfo1.Def", DorInfo("COM1"));
  dir.Write("RA/DORINFO1.DEF", DorInfo("COM2"));
  ReadDorInfo(state);
  EXPECT_EQ(state.files.DorInfoPort, 1) << "multi-node: the node's own file";
  // Both files stay in place with different ports, so only the MultiNode setting can explain the
  // change from 1 to 2.
  state.files.ConfigRa.SetMultiNode(0);
  ReadDorInfo(state);
  EXPECT_EQ(state.files.DorInfoPort, 2) << "single node: the system directory";
}

TEST_F(DorInfoTest, WithMultiNodeTheSystemDirectoryIsNotLookedAt) {
  dir.Write("RA/DORINFO1.DEF", DorInfo("COM2"));
  ReadDorInfo(state);
  // The port keeps its starting value, because a file that does not open leaves it alone.
  EXPECT_EQ(state.files.DorInfoPort, 0);
  EXPECT_EQ(sink.text(), "") << "a missing file is skipped silently";
}

TEST_F(DorInfoTest, AReadErrorIsARunTimeError) {
  dir.Write("NODE1/DORINFO1.DEF", DorInfo("COM2"));
  FaultyFiles files(t.files);
  t.platform.files = &files;
  files.read_error = dos_error::kAccessDenied;
  try {
    ReadDorInfo(state);
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramEnd& end) {
    // Access denied is DOS error 5, and it arrives as the exit code.
    EXPECT_EQ(end.code, 5);
    EXPECT_TRUE(end.has_fault_location);
  }
  // The error leaves ReadDorInfo before its own Close call, so the one close counted here happens
  // while the exception unwinds the reader.
  EXPECT_EQ(files.closes, 1) << "the handle is given back";
}

}  // namespace
}  // namespace tiva
