// failing_door.cpp — a door built on the kit whose own code fails on
// purpose, for the black-box tests of how a run ends whatever the door
// does. TIVA_TEST_FAILURE chooses the failure:
//   throw    a std::runtime_error out of the main block
//   swallow  a Halt(3) caught with catch (...), then more output
// The door first gives the caller 7 minutes left, so that the drop file
// shows whether it was written back. TIVA_TEST_DISPLAY names a display file
// it shows, without paging, before it waits for a key; unlike Quibo it
// leaves the status line to the sysop's keys.
#include <stdexcept>
#include <string>

#include "kit/tiva.h"

namespace {

void FailingDoor(tiva::DoorState& state) {
  tiva::StartDoor(state);
  state.files.ExitInfo.SetMinutesLeft(7);
  const std::optional<std::string> how = state.platform.environment->Get("TIVA_TEST_FAILURE");
  if (how == "throw") throw std::runtime_error("the score table is broken");
  if (how == "swallow") {
    try {
      tiva::Halt(3);
    } catch (...) {
      // The mistake the kit must make safe: an ending swallowed.
    }
    tiva::WriteLine(state, "still running after the ending");
    throw std::runtime_error("went on after its ending");
  }
  if (const std::optional<std::string> shown = state.platform.environment->Get("TIVA_TEST_DISPLAY"))
    (void)tiva::DisplayFile(state, *shown, "", tiva::Paging::kOff);
  (void)tiva::WaitKey(state);
}

}  // namespace

int main(int argc, char** argv) { return tiva::RunDoorOnHost("failing-door", argc, argv, FailingDoor); }
