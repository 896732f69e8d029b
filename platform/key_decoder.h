// key_decoder.h — turns the bytes a terminal sends for keystrokes (plain
// characters, UTF-8, xterm and VT escape sequences) into PC keys.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/keyboard.h"

namespace tiva {

// PC scan codes of the extended keys the decoder produces.
namespace scan {
inline constexpr std::uint8_t kF1 = 0x3B;       // F1..F10: 3Bh..44h
inline constexpr std::uint8_t kShiftF1 = 0x54;  // Shift-F1..F10: 54h..5Dh
inline constexpr std::uint8_t kCtrlF1 = 0x5E;   // Ctrl-F1..F10: 5Eh..67h
inline constexpr std::uint8_t kAltF1 = 0x68;    // Alt-F1..F10: 68h..71h
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPageUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPageDown = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;
inline constexpr std::uint8_t kAlt1 = 0x78;  // Alt-1..Alt-9, Alt-0: 78h..81h
}  // namespace scan

// A state machine fed one byte at a time, in pieces of any size. Keys come
// out as soon as they are complete. A sequence it does not know is dropped
// whole; one longer than a few bytes is dropped too, so garbage cannot make
// it grow. It never waits: the caller reports silence with Timeout().
class KeyDecoder {
 public:
  // Feeds one byte; keys completed by it are appended to `out`.
  void Feed(std::uint8_t byte, std::vector<Key>& out);

  // True while bytes of an unfinished sequence are held back (an ESC that
  // may be the start of a sequence or an Alt key, for instance).
  bool Pending() const { return state_ != State::kGround; }

  // No byte has followed for a while: a lone ESC becomes the Escape key,
  // ESC [ the two plain keys, ESC O the Alt-O key; any other unfinished
  // sequence is dropped.
  void Timeout(std::vector<Key>& out);

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kDiscard, kUtf8 };

  void Ground(std::uint8_t byte, std::vector<Key>& out);
  void Escape(std::uint8_t byte, std::vector<Key>& out);
  void Sequence(std::uint8_t byte, std::vector<Key>& out);
  void Utf8(std::uint8_t byte, std::vector<Key>& out);
  void Dispatch(std::uint8_t final_byte, std::vector<Key>& out);
  void Reset();

  static constexpr int kMaxSequence = 16;  // bytes after ESC, at most
  static constexpr int kMaxParams = 4;

  State state_ = State::kGround;
  bool after_cr_ = false;  // a line feed right after a carriage return is part of it
  int length_ = 0;         // bytes of the current sequence after ESC
  bool private_ = false;   // parameters or intermediates we do not interpret
  int params_[kMaxParams] = {};
  int param_count_ = 0;
  char32_t code_ = 0;     // UTF-8 character being collected
  int continuation_ = 0;  // UTF-8 continuation bytes still expected
  char32_t minimum_ = 0;  // smallest code the sequence may encode
};

}  // namespace tiva
