#include "platform/clock.h"

namespace tiva {

std::uint32_t TicksAtTimeOfDay(int hour, int minute, int second, int hundredths) {
  const double seconds = hour * 3600.0 + minute * 60.0 + second + hundredths / 100.0;
  auto ticks = static_cast<std::uint32_t>(seconds * kTicksPerSecond);
  return ticks >= kTicksPerDay ? kTicksPerDay - 1 : ticks;
}

std::uint32_t TicksBetween(std::uint32_t earlier, std::uint32_t later) {
  if (later >= earlier) return later - earlier;
  return kTicksPerDay - earlier + later;  // the count wrapped at midnight
}

}  // namespace tiva
