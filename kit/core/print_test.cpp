#include "kit/core/print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/text_sink.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

struct RecordingSink : TextSink {
  void Write(std::string_view text) override { writes.emplace_back(text); }
  std::vector<std::string> writes;
};

class PrintTest : public ::testing::Test {
 protected:
  PrintTest() { state.output.StdOut = &sink; }
  TestPlatform t;
  DoorState state{t.platform};
  RecordingSink sink;
};

TEST_F(PrintTest, OneWriteStatementWithTheCodesOfThePattern) {
  const Text<> name("Ada");
  Print(state, "`A14:Hello {}, you have {} minutes`A7:", name, 42);
  EXPECT_EQ(std::vector<std::string>{"`A14:Hello Ada, you have 42 minutes`A7:"}, sink.writes);
}

TEST_F(PrintTest, AnArgumentIsShownNeverCarriedOut) {
  Print(state, "{} {}", "Eve`A12:\x0b]F", CodeText{"`A12:"});
  EXPECT_EQ(std::vector<std::string>{"Eve``A12:]F `A12:"}, sink.writes);
}

TEST_F(PrintTest, PrintLineEndsTheLineInTheSameStatement) {
  PrintLine(state, "{:>3}", 7);
  PrintLine(state, "");
  EXPECT_EQ((std::vector<std::string>{"  7\r\n", "\r\n"}), sink.writes);
}

}  // namespace
}  // namespace tiva
