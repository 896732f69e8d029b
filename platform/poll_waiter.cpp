#include "platform/poll_waiter.h"

#include <poll.h>

#include <vector>

namespace tiva {

void PollWaiter::WaitForInput(std::span<const int> fds, int timeout_ms) {
  std::vector<pollfd> watched;
  watched.reserve(fds.size());
  for (const int fd : fds) watched.push_back(pollfd{fd, POLLIN, 0});
  // Hang-ups and errors are reported whatever was asked for. EINTR is not
  // retried: the caller re-checks its flags and waits again.
  (void)poll(watched.data(), watched.size(), timeout_ms);
}

}  // namespace tiva
