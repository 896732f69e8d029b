#include "platform/poll_waiter.h"

#include <poll.h>

#include <vector>

#include "platform/signals.h"

namespace tiva {

void PollWaiter::WaitForInput(std::span<const int> fds, int timeout_ms) {
  WaitForInputMicroseconds(fds, timeout_ms < 0 ? -1 : static_cast<std::int64_t>(timeout_ms) * 1000);
}

void PollWaiter::WaitForInputMicroseconds(std::span<const int> fds, std::int64_t timeout_us) {
  std::vector<pollfd> watched;
  watched.reserve(fds.size());
  for (const int fd : fds) watched.push_back(pollfd{fd, POLLIN, 0});
  // Hang-ups and errors are reported whatever was asked for. EINTR is not
  // retried: the caller re-checks its flags and waits again. A hang-up
  // signal that comes just before the sleep still ends it at once, however
  // long it was to be; once answered, later sleeps sleep again.
  (void)PollUnlessNewHangupMicroseconds(watched.data(), watched.size(), timeout_us);
}

}  // namespace tiva
