#include "platform/clock.h"

namespace tiva {

std::uint32_t TicksAtHundredthOfDay(std::int64_t hundredths) {
  // 1193180 ticks in 65536 seconds, that is in 6553600 hundredths.
  const std::int64_t ticks = hundredths * 1193180 / 6553600;
  return static_cast<std::uint32_t>(ticks >= kTicksPerDay ? kTicksPerDay - 1 : ticks);
}

std::uint32_t TicksAtTimeOfDay(int hour, int minute, int second, int hundredths) {
  return TicksAtHundredthOfDay(((hour * std::int64_t{60} + minute) * 60 + second) * 100 + hundredths);
}

std::uint32_t TicksBetween(std::uint32_t earlier, std::uint32_t later) {
  if (later >= earlier) return later - earlier;
  return kTicksPerDay - earlier + later;  // the count wrapped at midnight
}

}  // namespace tiva
