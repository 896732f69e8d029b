#include "console/watch_loop.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>

#include "console/console_signals.h"
#include "console/detach_key.h"
#include "console/view_renderer.h"

namespace tiva::console {

namespace {

// What one read of the terminal takes. It goes to the FIFO as one write,
// which a FIFO takes whole (up to PIPE_BUF bytes), so keys from several
// consoles on one door never mix inside a key's sequence.
constexpr std::size_t kTypedChunk = 256;
static_assert(kTypedChunk <= PIPE_BUF);

class Watch {
 public:
  Watch(TerminalSession& terminal, const VideoFile& video, DoorKeysFifo& keys)
      : terminal_(terminal), video_(video), keys_(keys) {}

  WatchEnd Run(const sigset_t& wait_mask) {
    LayOutForTerminal();
    while (true) {
      if (const int stop = TakeSignalsSeen()) return {Ending::kSignalled, stop, {}};
      std::string error;
      if (!video_.Read(cells_, error)) return {Ending::kVideoFailed, 0, error};
      terminal_.Write(renderer_.Render(cells_));
      if (keys_.DoorEnded()) return {Ending::kDoorEnded, 0, {}};
      pollfd fds[2] = {{terminal_.Input(), POLLIN, 0}, {keys_.Descriptor(), keys_.WantedEvents(), 0}};
      const timespec wait{0, kScreenLookMs * 1000L * 1000L};
      if (ppoll(fds, 2, &wait, &wait_mask) <= 0) continue;  // time to look, or a signal
      keys_.OnPollResult(fds[1].revents);
      if (fds[0].revents != 0) {
        if (const auto ending = TakeTyped()) return {*ending, 0, {}};
      }
    }
  }

 private:
  void LayOutForTerminal() {
    const TerminalSize size = terminal_.Size();
    ViewLayout layout = LayOut(size.columns, size.rows);
    std::string info = InfoLine(layout, size.columns, size.rows);
    renderer_.Reset(std::move(layout), std::move(info));
  }

  // Acts on what the signals asked; the stop signal, or 0.
  int TakeSignalsSeen() {
    const SignalsSeen seen = TakeSignals();
    if (seen.stop != 0) return seen.stop;
    if (seen.suspend) {
      terminal_.Release();
      raise(SIGSTOP);
    }
    if (seen.suspend || seen.continued) terminal_.Retake();
    if (seen.suspend || seen.continued || seen.resized) LayOutForTerminal();
    return 0;
  }

  // Reads what the sysop typed and passes it on; an ending when the
  // detach key came or the terminal has gone.
  std::optional<Ending> TakeTyped() {
    char typed[kTypedChunk];
    const ssize_t got = read(terminal_.Input(), typed, sizeof typed);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return std::nullopt;
    if (got <= 0) return Ending::kTerminalGone;
    const TypedKeys keys = SplitAtDetachKey({typed, static_cast<std::size_t>(got)});
    keys_.Send(keys.to_door);
    if (keys.detach) return Ending::kDetached;
    return std::nullopt;
  }

  TerminalSession& terminal_;
  const VideoFile& video_;
  DoorKeysFifo& keys_;
  ViewRenderer renderer_;
  ScreenCells cells_{};
};

}  // namespace

WatchEnd WatchDoor(TerminalSession& terminal, const VideoFile& video, DoorKeysFifo& keys, const sigset_t& wait_mask) {
  return Watch(terminal, video, keys).Run(wait_mask);
}

}  // namespace tiva::console
