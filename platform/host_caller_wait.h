// host_caller_wait.h — how the door waits on this host for a caller of its
// own (telnet:listen): it says where on the error stream, and the person
// waiting can give up with a key or a signal.
#pragma once

#include <functional>
#include <string>

#include "platform/keyboard.h"
#include "platform/listen_link.h"

namespace tiva {

// The wait watches `keyboard` (which must outlive it). A hang-up or
// termination signal ends it, and so does a key; then every key waiting is
// taken and dropped, so that nothing typed meanwhile reaches the shell
// after the door. `on_key` is told when a key ended it. The announcement
// goes to `say` (the error stream when empty).
CallerWait HostCallerWait(Keyboard& keyboard, std::function<void()> on_key,
                          std::function<void(const std::string& line)> say = nullptr);

// One line on the error stream now, with the program's name before it.
// The sysop's terminal may be in raw mode, so the line ends in CR LF there.
void SayOnErrorStream(const std::string& line);

}  // namespace tiva
