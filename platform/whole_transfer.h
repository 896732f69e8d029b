// whole_transfer.h — reading and writing a descriptor to the end, the way
// files are read and written, without letting a hang-up wait behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tiva {

struct Transfer {
  std::size_t bytes = 0;  // moved before the transfer ended
  int host_error = 0;     // errno of the call that failed; 0 when none did
};

// Reads until `buffer` is full or the file ends. A read that a signal
// interrupts is tried again, except once SIGHUP or SIGTERM has come: then
// the transfer ends with EINTR, so that no read keeps the door from ending
// the call the normal way.
Transfer ReadWhole(int fd, std::span<std::uint8_t> buffer);

// Writes all of `bytes`, with the same rule for interrupted writes. A write
// that takes nothing ends the transfer early with no error.
Transfer WriteWhole(int fd, std::span<const std::uint8_t> bytes);

}  // namespace tiva
