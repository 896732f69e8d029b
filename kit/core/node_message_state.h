// node_message_state.h — what showing the messages other nodes leave for
// this one keeps for the whole run.
#pragma once

#include <string>

namespace tiva {

struct NodeMessageState {
  // Set while messages are being shown: a clear screen inside one (a code
  // in the message, or the clear that follows it) does not look for
  // messages again.
  bool showing = false;
  // A message file that could not be deleted once it was read. It is left
  // alone for the rest of the run, so that it is not shown again at every
  // clear screen. Empty: none.
  std::string undeletable_file;
};

}  // namespace tiva
