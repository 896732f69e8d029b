// node_message_writer.h — leaving a node message for the caller on another
// node: appended to that node's NODEn.RA, which its door shows and removes
// at its next clear screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tiva::board {

// The longest message taken, in characters.
inline constexpr std::size_t kNodeMessageMax = 240;

// The bytes the file gets for a message typed as UTF-8 `text`: its CP437
// form (characters the code page lacks become '?', control characters and
// line breaks a space, so the message cannot carry codes of its own), then
// a Ctrl-A, which makes the door wait for Enter before it goes on, and CR
// LF. `error` is set (and nothing comes back) for a message that is empty
// or longer than kNodeMessageMax characters.
std::string NodeMessageBytes(std::string_view text, std::string& error);

// Appends the message to `folder`'s NODE<node>.RA (made when missing). The
// file is held open for writing with others denied writing, the way the
// door's reader expects, so the door never takes a half-written message:
// while the door is reading the file the write waits (up to about two
// seconds), and a file the door deletes meanwhile is made anew. Empty on
// success, else "path: reason".
std::string LeaveNodeMessage(const std::string& folder, int node, std::string_view text);

}  // namespace tiva::board
