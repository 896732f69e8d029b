/*
 * Builds date and time stamps out of two-digit fields joined by separators. The clock is read once
 * per stamp, so that its fields belong to the same moment.
 */
#include "kit/util/date_time_text.h"

#include "kit/util/text_utils.h"

namespace tiva {

namespace {

Text<> TwoDigits(int value) { return PadLeft(NumberToText(value), 2, '0'); }

}  // namespace

Text<> DateText(Clock& clock) {
  const DateTime now = clock.Now();
  Text<> result = TwoDigits(now.month);
  result += '-';
  result += TwoDigits(now.day).view();
  result += '-';
  // The century is dropped: 2105 leaves 5, which is padded to 05.
  result += TwoDigits(now.year % 100).view();
  return result;
}

Text<> TimeText(Clock& clock, bool seconds, bool hundredths) {
  const DateTime now = clock.Now();
  Text<> result = TwoDigits(now.hour);
  result += ':';
  result += TwoDigits(now.minute).view();
  if (seconds) {
    result += ':';
    result += TwoDigits(now.second).view();
  }
  if (hundredths) {
    result += '.';
    result += TwoDigits(now.hundredths).view();
  }
  return result;
}

}  // namespace tiva
