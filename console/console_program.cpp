#include "console/console_program.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "board/door_keys_fifo.h"
#include "board/video_file.h"
#include "console/build_info.h"
#include "console/console_args.h"
#include "console/console_signals.h"
#include "console/terminal_session.h"
#include "console/watch_loop.h"

namespace tiva::console {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "tiva-console: %s\n", message.c_str());
  return kExitFailure;
}

int Say(const std::string& message) {
  std::printf("tiva-console: %s\n", message.c_str());
  // Output is buffered, so a failed write may show only at the flush; it turns the exit code from
  // 0 into 1.
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

// What the sysop is told once the terminal is back, and the exit code.
int Report(const WatchEnd& end, const std::string& video_path) {
  switch (end.ending) {
    case Ending::kDetached:
      return Say("detached from " + video_path + "; the door goes on running");
    case Ending::kDoorEnded:
      return Say("the door on " + video_path + " has ended");
    case Ending::kSignalled:
      // EndBySignal does not return, so this case cannot run on into the next.
      EndBySignal(end.signal);
    case Ending::kTerminalGone:
      return 0;
    case Ending::kVideoFailed:
      return Fail(end.error);
  }
  return kExitFailure;
}

}  // namespace

int RunConsoleProgram(std::span<const char* const> argv) {
  // An empty argv has no program name to skip, and begin() + 1 would then lie past its end.
  const std::vector<std::string_view> args(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
  const ConsoleArgs parsed = ParseConsoleArgs(args);
  if (parsed.help || parsed.version) {
    // Answered before anything else: no file is touched, the terminal is
    // left as it is.
    const std::string reply = parsed.help ? ConsoleUsage() : "tiva-console " + std::string(kVersion) + "\n";
    std::fputs(reply.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tiva-console: %s\n\n%s", parsed.error.c_str(), ConsoleUsage().c_str());
    return kExitUsage;
  }

  const VideoFile::Opened video = VideoFile::Open(parsed.video);
  if (!video.file) return Fail(video.error);
  const DoorKeysFifo::Opened keys = DoorKeysFifo::Open(parsed.keys);
  if (!keys.fifo) return Fail(keys.error);
  if (isatty(STDOUT_FILENO) == 0) return Fail("standard output is not a terminal: the console draws on one");

  sigset_t wait_mask;
  // Installed before the terminal is taken: a stop signal that comes in between stays pending
  // until the loop waits, instead of ending the program with the terminal raw.
  InstallConsoleSignals(wait_mask);
  std::string error;
  std::unique_ptr<TerminalSession> terminal = TerminalSession::Take(STDIN_FILENO, STDOUT_FILENO, error);
  if (!terminal) return Fail(error);
  const WatchEnd end = WatchDoor(*terminal, *video.file, *keys.fifo, wait_mask);
  terminal.reset();  // the terminal back before anything is said
  return Report(end, parsed.video);
}

}  // namespace tiva::console
