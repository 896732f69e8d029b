// program_end_testing.h — for tests of code that ends the program.
#pragma once

#include <gtest/gtest.h>

#include "kit/core/program_end.h"

namespace tiva {

// Runs `action` and returns how the program ended; a test failure when it
// did not end.
template <class F>
ProgramEnd Ends(F action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    return end;
  }
  ADD_FAILURE() << "the program did not end";
  return {};
}

}  // namespace tiva
