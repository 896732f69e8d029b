/*
 * Checks what a ProgramEnd carries after Halt and after both forms of RunError, and how fault
 * locations are built and printed.
 */
#include "kit/core/program_end.h"

#include <gtest/gtest.h>

namespace tiva {
namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture. If `raise` returns
// normally the result has code -1, which matches none of the codes expected here.
ProgramEnd Caught(void (*raise)()) {
  try {
    raise();
  } catch (const ProgramEnd& end) {
    return end;
  }
  return ProgramEnd{-1, false, 0, {}};
}

TEST(ProgramEndTest, HaltCarriesNoFaultLocation) {
  const ProgramEnd end = Caught([] { Halt(0); });
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(end.has_fault_location);
}

TEST(ProgramEndTest, RunErrorsAreLocatedWhereTheyAreRaised) {
  // This call and the next must stay on neighbouring lines: the test expects their low 16 bits to
  // differ by exactly 1.
  const ProgramEnd first = Caught([] { RunError(2); });
  const ProgramEnd second = Caught([] { RunError(106); });
  EXPECT_EQ(first.code, 2);
  EXPECT_EQ(second.code, 106);
  EXPECT_TRUE(first.has_fault_location);
  EXPECT_EQ(first.fault_location >> 16, second.fault_location >> 16) << "same file";
  EXPECT_EQ((second.fault_location & 0xFFFF) - (first.fault_location & 0xFFFF), 1u) << "next line";
  EXPECT_EQ(FaultLocationOf(SourcePlace{"/a/b/start_door.cpp", 7}),
            FaultLocationOf(SourcePlace{"/elsewhere/start_door.cpp", 7}))
      << "the checkout's place does not change the location";
  // The small value shows that both groups keep their leading zeros.
  EXPECT_EQ(FaultLocationText(0x000001BA), "0000:01BA");
  EXPECT_EQ(FaultLocationText(0xABCD0F0E), "ABCD:0F0E");
}

TEST(ProgramEndTest, ARunErrorMayNameItsFile) {
  const ProgramEnd named = Caught([] { RunError(106, "/srv/door/quibo.ctl"); });
  const ProgramEnd unnamed = Caught([] { RunError(2); });
  EXPECT_EQ(named.code, 106);
  EXPECT_TRUE(named.has_fault_location);
  EXPECT_EQ(named.file, "/srv/door/quibo.ctl");
  EXPECT_EQ(unnamed.file, "");
  EXPECT_EQ(Caught([] { Halt(0); }).file, "");
}

}  // namespace
}  // namespace tiva
