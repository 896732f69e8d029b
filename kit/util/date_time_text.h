// date_time_text.h — date and time stamps from the host clock, in the
// forms the status line, the log and the control codes show.
#pragma once

#include "kit/util/text.h"
#include "platform/clock.h"

namespace tiva {

// Today's date as MM-DD-YY (exactly 8 characters for a valid date).
Text<> DateText(Clock& clock);

// The time now as HH:MM on a 24-hour clock, followed by :SS when
// `seconds` is set and by .hh (hundredths) when `hundredths` is set.
Text<> TimeText(Clock& clock, bool seconds, bool hundredths);

}  // namespace tiva
