// call_monitor_state.h — what the call monitor and the inactivity check
// remember between polls: the last tick count seen, the ticks counted
// towards the next minute and towards the idle timeout, and what the
// status line's time, chat label and clock were last drawn with.
#pragma once

#include <cstdint>

namespace tiva {

struct CallMonitorState {
  // The timer count at the previous run; 0 until the first. The program
  // runner sets it when a program returns, so that its run is not counted.
  std::int32_t LastTick = 0;
  // Ticks counted towards the next whole minute of call time.
  std::uint16_t MinuteTicks = 0;
  // Ticks that passed without a key waiting (counted while
  // InactivityEnabled), and their value when the inactivity hook was last
  // called. The key poll resets both.
  std::uint16_t IdleTicks = 0;
  std::uint16_t IdleMark = 0;
  // What page 1's time field and wants-chat label were last refreshed with.
  std::uint16_t ShownTimeLeft = 0;
  bool ShownWantsChat = false;
  // The timer count when page 4's clock was last drawn.
  std::int32_t ClockMark = 0;
};

}  // namespace tiva
