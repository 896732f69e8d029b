// local_emulation_state.h — what the local ANSI and AVATAR emulation keeps
// between characters, so that a code split across writes is still whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/util/ansi_parser.h"

namespace tiva {

// The longest AVATAR code: repeat pattern with a 255-byte pattern, i.e.
// Ctrl-V, Ctrl-Y, the length byte, the pattern and the count.
inline constexpr std::size_t kAvatarCodeMax = 255 + 4;

// The bytes of an AVATAR code read so far. Unlike a Text it holds the
// longest code whole; appending to a full buffer is refused.
class AvatarCode {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), size_}; }
  // False (and nothing stored) when the buffer is full.
  bool Append(std::uint8_t ch) {
    if (size_ == bytes_.size()) return false;
    bytes_[size_++] = ch;
    return true;
  }
  void clear() { size_ = 0; }

 private:
  std::array<std::uint8_t, kAvatarCodeMax> bytes_{};
  std::size_t size_ = 0;
};

// A cursor position as the local screen reports it (1-based, window
// relative); 0 means never saved, which no move accepts.
struct SavedPosition {
  std::uint8_t column = 0;
  std::uint8_t row = 0;
};

// The emulation state of the local screen, one per run.
struct LocalEmulationState {
  AvatarCode AvatarSeq;
  // Set while a repeat-pattern code writes its pattern, so a repeat
  // pattern inside it is not expanded again.
  bool repeating_pattern = false;

  AnsiParser ansi_parser;
  SavedPosition SavedCursor;
};

}  // namespace tiva
