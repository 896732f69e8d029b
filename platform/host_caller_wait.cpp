/*
 * Builds the callbacks of a CallerWait around a keyboard, which they hold by reference, and writes
 * the default announcement to the error stream.
 */
#include "platform/host_caller_wait.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/signals.h"

namespace tiva {

namespace {

void DropWaitingKeys(Keyboard& keyboard) {
  while (keyboard.KeyWaiting()) (void)keyboard.ReadKey();
}

}  // namespace

CallerWait HostCallerWait(Keyboard& keyboard, std::function<void()> on_key,
                          std::function<void(const std::string& line)> say) {
  CallerWait wait;
  wait.add_descriptors = [&keyboard](std::vector<int>& fds) { keyboard.AddWakeDescriptors(fds); };
  wait.stop = [&keyboard, on_key = std::move(on_key)] {
    // The signal is looked at first, so a hang-up ends the wait without calling `on_key`, even
    // when keys are waiting.
    if (HangupSignalled()) {
      DropWaitingKeys(keyboard);
      return true;
    }
    if (!keyboard.KeyWaiting()) return false;
    DropWaitingKeys(keyboard);
    if (on_key) on_key();
    return true;
  };
  // Must come before the move below, which would otherwise store an empty function that throws
  // when called.
  if (!say) say = SayOnErrorStream;
  wait.announce = [say = std::move(say)](const std::string& where) { say("waiting for a caller on " + where); };
  return wait;
}

void SayOnErrorStream(const std::string& line) {
  const char* end = isatty(STDERR_FILENO) ? "\r\n" : "\n";
  std::fprintf(stderr, "%s: %s%s", program_invocation_short_name, line.c_str(), end);
  std::fflush(stderr);
}

}  // namespace tiva
