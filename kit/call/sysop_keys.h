// sysop_keys.h — what the sysop's hot keys do to the call: quit, hang up,
// lock the caller out, line noise, the sysop-next flag, a minute more or
// less, and the paging and security prompts on the status line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// Scan codes of the hot keys handled here.
namespace sysop_scan {
inline constexpr std::uint8_t kAltQ = 0x10;
inline constexpr std::uint8_t kAltO = 0x18;
inline constexpr std::uint8_t kAltS = 0x1F;
inline constexpr std::uint8_t kAltG = 0x22;
inline constexpr std::uint8_t kAltH = 0x23;
inline constexpr std::uint8_t kAltL = 0x26;
inline constexpr std::uint8_t kAltN = 0x31;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kDown = 0x50;
}  // namespace sysop_scan

// Characters of line noise one Alt-G sends.
inline constexpr int kLineNoiseLength = 51;

// One character of line noise from `draw` (each call a value 0 to 254): a
// value above 32 is drawn again, twice at most, so control characters
// are frequent; codes a terminal or the control-code expander would act
// on are drawn afresh.
std::uint8_t LineNoiseChar(const std::function<std::uint8_t()>& draw);

// What the lock-out shows the caller once the screen is cleared.
using LockOutText = std::function<void()>;

// Fills SysopKeyTable with the handlers of this file; `lock_out_text` is
// what Alt-L shows.
void InstallSysopKeys(DoorState& state, LockOutText lock_out_text);

void QuitToBbs(DoorState& state);
void SendLineNoise(DoorState& state);
void HangUp(DoorState& state);
void LockOut(DoorState& state, const LockOutText& lock_out_text);
void ToggleSysopNext(DoorState& state);
void GiveMinute(DoorState& state);
void TakeMinute(DoorState& state);
void PagingOptions(DoorState& state);
void ChangeSecurity(DoorState& state);

// The sysop's next key among `accepted` (compared upper-cased; the key
// comes back as typed), read from the local keyboard alone while nothing
// else runs. Empty when the host asks for a hang-up or no key can come
// again.
std::optional<char> WaitSysopKey(DoorState& state, std::string_view accepted);

// One key of the security prompt: the level shown after `key` (a digit,
// backspace, carriage return or ESC) on `value`; `first` is true for the
// prompt's first key, whose digit replaces the level shown.
std::uint16_t SecurityAfterKey(std::uint16_t value, bool first, char key);

}  // namespace tiva
