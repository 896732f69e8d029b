#include "door/quibo.h"

#include <random>

#include "door/control_file.h"
#include "door/screen_layout.h"
#include "kit/call/status_line.h"
#include "kit/core/door_files.h"
#include "kit/core/multitasker.h"
#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/run/start_door.h"
#include "kit/term/remote_codes.h"
#include "kit/text/display_file.h"
#include "kit/util/text_utils.h"

namespace quibo {

namespace {

using tiva::DoorState;

class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  // A uniform draw 0 <= r < n; 0 when n is 0 or less.
  int Random(int n) {
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
  }
  // A foreground colour from 2 to 15: never black or blue on the blue background.
  std::uint8_t Colour() { return static_cast<std::uint8_t>(Random(14) + 2); }

 private:
  std::mt19937 engine_;
};

std::uint32_t ClockSeed(DoorState& state) {
  const tiva::DateTime now = state.platform.clock->Now();
  return state.platform.clock->Ticks() ^ static_cast<std::uint32_t>(now.hundredths << 24) ^
         static_cast<std::uint32_t>(now.day << 16);
}

void WriteChar(DoorState& state, char ch) { tiva::Write(state, std::string_view(&ch, 1)); }

// Writes `text` one character at a time in random colours, pausing after
// each, starting at `column` of `row`.
void Animate(DoorState& state, Dice& dice, std::string_view text, std::uint8_t column, std::uint8_t row,
             std::int16_t pause) {
  tiva::MoveCursor(state, column, row);
  for (std::size_t index = 1; index <= text.size(); ++index) {
    tiva::SetForeground(state, dice.Colour());
    WriteChar(state, text[index - 1]);
    tiva::PauseMs(state, static_cast<std::uint16_t>(pause));
    tiva::MoveCursor(state, static_cast<std::uint8_t>(column + index), row);
  }
}

struct Frame {
  std::uint16_t speed;
  std::uint8_t node;
  const tiva::Text<>& headline;
  std::uint8_t headline_column;
  std::string_view message;
  std::string_view prompt;
  std::int16_t pause;
};

void DrawCycle(DoorState& state, Dice& dice, const Frame& frame) {
  const std::uint8_t message_column = MessageColumn(static_cast<int>(frame.message.size()));
  tiva::SetForeground(state, dice.Colour());
  tiva::MoveCursor(state, kSpeedColumn, kSpeedRow);
  tiva::Write(state, tiva::NumberToText(frame.speed));
  tiva::Write(state, " Bps");
  tiva::MoveCursor(state, kNodeColumn, kNodeRow);
  tiva::Write(state, tiva::NumberToText(frame.node));
  Animate(state, dice, frame.headline, frame.headline_column, kHeadlineRow, frame.pause);
  Animate(state, dice, frame.message, message_column, kMessageRow, frame.pause);
  tiva::MoveCursor(state, kPromptColumn, kPromptRow);
  tiva::Write(state, frame.prompt);
  tiva::SetForeground(state, dice.Colour());
  tiva::MoveCursor(state, kSlamColumn, kSlamRow);
  tiva::Write(state, kSlamText);
}

}  // namespace

void QuiboMain(DoorState& state) {
  tiva::StartDoor(state);
  state.platform.screen->SetCursorVisible(false);
  const std::uint8_t shown_node = state.NodeNumber;
  state.call.DoorInfoLine1 = kDoorInfoLine1;
  state.call.DoorInfoLine2 = kDoorInfoLine2;
  // The sysop sees the door's own page, and the page keys leave it there.
  tiva::ShowStatusPage(state, 8 + tiva::kForceRedraw);
  state.call.StatusLineLocked = true;
  const std::uint16_t shown_speed = state.files.ExitInfo.Speed();

  const ControlFile ctl = ReadControlFile(state, tiva::RequireDoorFile(state, "quibo.ctl"));
  Dice dice(ClockSeed(state));
  const int first_choice = dice.Random(ctl.first.count) + 1;
  const int second_choice = dice.Random(ctl.second.count) + 1;

  // The door's own screen; a space cuts it short, and a missing one is no error.
  (void)tiva::DisplayFile(state, "quibo", " ", tiva::Paging::kOff);

  const std::uint8_t headline_column = HeadlineColumn(static_cast<int>(ctl.headline.size()));
  tiva::SetBackground(state, 1);
  const bool scroll_lock = (state.platform.keyboard->ShiftFlags() & tiva::kScrollLockFlag) != 0;
  const tiva::Text<>& message = scroll_lock ? ctl.second.entries[second_choice] : ctl.first.entries[first_choice];
  const Frame frame{shown_speed,     shown_node,     ctl.headline,
                    headline_column, message.view(), scroll_lock ? kDontYellPrompt : kYellPrompt,
                    ctl.char_pause};

  // With pauses too short to wait a tick, nothing in a cycle sleeps; give
  // the rest of the time slice away between cycles so an idle door does not
  // take a whole core.
  const bool cycle_sleeps = tiva::PauseTicks(static_cast<std::uint16_t>(ctl.char_pause)) > 0;
  while (true) {
    DrawCycle(state, dice, frame);
    if (tiva::PollKeys(state)) break;
    if (!cycle_sleeps) tiva::ReleaseTimeSlice(state);
  }

  state.platform.screen->SetCursorVisible(true);
  tiva::SetForeground(state, 16);
}

}  // namespace quibo
