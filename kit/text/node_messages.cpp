#include "kit/text/node_messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbsfiles/node_files.h"
#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/node/system_log.h"
#include "kit/term/remote_codes.h"
#include "kit/text/control_codes.h"
#include "kit/text/stop_keys.h"
#include "kit/util/dos_text_reader.h"
#include "kit/util/text_utils.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

// Read access; nobody may write the file while it is read, so a message
// another node is still writing is left for the next clear screen.
constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyWrite;
constexpr std::string_view kEnterOnly = "\r";

struct TakenMessage {
  std::vector<std::string> lines;
  IoResult deleted;
};

// Marks messages as being shown for as long as it lives, also when an
// ending unwinds through it.
class ShowingMessages {
 public:
  explicit ShowingMessages(NodeMessageState& messages) : messages_(messages) { messages_.showing = true; }
  ~ShowingMessages() { messages_.showing = false; }
  ShowingMessages(const ShowingMessages&) = delete;
  ShowingMessages& operator=(const ShowingMessages&) = delete;

 private:
  NodeMessageState& messages_;
};

// Puts the stop-key set aside while it lives: a display that was running
// when the screen was cleared must neither stop the message nor swallow
// keys pressed while it is shown.
class StopKeysPutAside {
 public:
  explicit StopKeysPutAside(DoorState& state) : state_(state), saved_(state.text.StopKeys) {
    state_.text.StopKeys.clear();
  }
  ~StopKeysPutAside() { state_.text.StopKeys = saved_; }
  StopKeysPutAside(const StopKeysPutAside&) = delete;
  StopKeysPutAside& operator=(const StopKeysPutAside&) = delete;

 private:
  DoorState& state_;
  Text<> saved_;
};

// The whole file, then deleted while it is still held, so that nothing can
// be added between the reading and the deleting. Nothing when it cannot be
// opened (normally: no message waits).
std::optional<TakenMessage> TakeMessage(DoorState& state, const std::string& path) {
  DosTextReader reader(*state.platform.files);
  if (!reader.Open(path, kReadMode).ok()) return std::nullopt;
  TakenMessage message;
  while (!reader.Eof()) {
    Text<> line;
    if (const IoResult read = reader.ReadLine(line); !read.ok()) RunError(read.error, path);
    message.lines.push_back(line.str());
  }
  // Eof also stops at a read error, which the next read reports.
  Text<> rest;
  if (const IoResult read = reader.ReadLine(rest); !read.ok()) RunError(read.error, path);
  message.deleted = state.platform.files->Delete(path);
  (void)reader.Close();  // only read: nothing can be lost in closing
  return message;
}

// A code the message left half-read would swallow what is written next on
// both screens. NULs complete any AVATAR code harmlessly (a count, a
// colour or a position of 0), and both screens read the same bytes.
void EndOpenAvatarCode(DoorState& state) {
  for (std::size_t i = 0; i < kAvatarCodeMax && !state.output.LocalEmulation.AvatarSeq.empty(); ++i) {
    Write(state, std::string_view(&kNul, 1));
  }
}

void ShowMessage(DoorState& state, const std::vector<std::string>& lines) {
  const RestrictedCodes restricted(state);
  const StopKeysPutAside stop_keys(state);
  for (const std::string& line : lines) {
    for (const char ch : line) {
      if (ch == kCtrlA) {
        (void)WaitForKey(state, kEnterOnly);
      } else {
        Write(state, std::string_view(&ch, 1));
      }
    }
    Write(state, "\r\n");
  }
  EndOpenAvatarCode(state);
}

void LeaveAlone(DoorState& state, const std::string& path, int error) {
  state.text.NodeMessages.undeletable_file = path;
  LogLine(state, "Cannot delete node message file " + path + " (error " + NumberToText(error).str() +
                     "); it is not shown again in this door.");
}

}  // namespace

void ShowNodeMessages(DoorState& state) {
  NodeMessageState& messages = state.text.NodeMessages;
  if (messages.showing || state.files.ConfigRa.MultiNode() == 0 || state.files.NodeUnknown) return;
  const ShowingMessages showing(messages);
  const std::string path = NodeMessagePath(state);
  // One file a round: a message left while the last one was shown is
  // found by the next round.
  while (path != messages.undeletable_file) {
    const std::optional<TakenMessage> message = TakeMessage(state, path);
    if (!message) return;
    if (!message->deleted.ok()) LeaveAlone(state, path, message->deleted.error);
    ShowMessage(state, message->lines);
    if (!message->deleted.ok()) return;
    ClearScreen(state);
  }
}

}  // namespace tiva
