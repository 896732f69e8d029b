// caller_charset.h — the character set a port's caller reads and types,
// named after the link in a TIVA_COMn value ("telnet:fd:3,utf8").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tiva {

enum class CallerCharset : std::uint8_t {
  kCp437,  // the door's own bytes, as BBS terminals expect them
  kUtf8,   // translated both ways for a UTF-8 terminal
  kAuto,   // the caller's terminal is asked which of the two it shows
};

struct PortSetting {
  std::string_view link;  // what the link is ("telnet:fd:3")
  CallerCharset charset = CallerCharset::kCp437;
};

// Splits a port setting at its last comma into the link and the character
// set: "cp437", "utf8" or "auto" in any case. A setting without a comma is
// all link, in CP437, except telnet:listen:..., where the door meets the
// caller's own client: auto. Nothing when the word after the comma is none of the
// three (so "/dev/x,y" is refused, and "/dev/x,y,cp437" is the device
// "/dev/x,y").
std::optional<PortSetting> SplitPortSetting(std::string_view setting);

}  // namespace tiva
