#include "platform/key_decoder.h"

#include "platform/control_chars.h"
#include "platform/cp437.h"

namespace tiva {

namespace {

// PC scan codes of the letter keys, A to Z: what the BIOS reports for Alt
// with that letter.
constexpr std::uint8_t kAltLetter[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

constexpr int kMaxParamValue = 9999;

// Cursor keys by final byte (ESC [ A, ESC O A); modifiers make no
// difference to them.
struct CursorFinal {
  std::uint8_t final_byte;
  std::uint8_t scan;
};
constexpr CursorFinal kCursorFinals[] = {
    {'A', scan::kUp},   {'B', scan::kDown}, {'C', scan::kRight},
    {'D', scan::kLeft}, {'H', scan::kHome}, {'F', scan::kEnd},
};

// Keys sent as ESC [ number ~ (VT220 style): editing keys, or function key
// `function` (16 and 22 are gaps in the numbering).
struct TildeKey {
  int number;
  std::uint8_t scan;
  int function;
};
constexpr TildeKey kTildeKeys[] = {
    {1, scan::kHome, 0},
    {2, scan::kInsert, 0},
    {3, scan::kDelete, 0},
    {4, scan::kEnd, 0},
    {5, scan::kPageUp, 0},
    {6, scan::kPageDown, 0},
    {7, scan::kHome, 0},
    {8, scan::kEnd, 0},
    {11, 0, 1},
    {12, 0, 2},
    {13, 0, 3},
    {14, 0, 4},
    {15, 0, 5},
    {17, 0, 6},
    {18, 0, 7},
    {19, 0, 8},
    {20, 0, 9},
    {21, 0, 10},
};

Key Plain(std::uint8_t ch) { return Key{ch, 0}; }
Key Extended(std::uint8_t scan) { return Key{0, scan}; }

// xterm reports modifiers as 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta); the PC
// has one code per function key for each of Alt, Ctrl and Shift, Alt first.
Key FunctionKey(int number, int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  std::uint8_t base = scan::kF1;
  if (bits & (2 | 8)) {
    base = scan::kAltF1;
  } else if (bits & 4) {
    base = scan::kCtrlF1;
  } else if (bits & 1) {
    base = scan::kShiftF1;
  }
  return Extended(static_cast<std::uint8_t>(base + number - 1));
}

bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

void KeyDecoder::Reset() {
  state_ = State::kGround;
  length_ = 0;
  private_ = false;
  param_count_ = 0;
  for (int& p : params_) p = 0;
}

void KeyDecoder::Feed(std::uint8_t byte, std::vector<Key>& out) {
  switch (state_) {
    case State::kGround:
      Ground(byte, out);
      return;
    case State::kEscape:
      after_cr_ = false;
      Escape(byte, out);
      return;
    case State::kUtf8:
      after_cr_ = false;
      Utf8(byte, out);
      return;
    case State::kCsi:
    case State::kSs3:
    case State::kLinuxFunction:
    case State::kDiscard:
      after_cr_ = false;
      Sequence(byte, out);
      return;
  }
}

void KeyDecoder::Ground(std::uint8_t byte, std::vector<Key>& out) {
  // Terminals send CR for Enter, but scripted input often has LF or CR LF:
  // each line end is one Enter.
  const bool line_feed_of_cr = after_cr_ && byte == '\n';
  after_cr_ = byte == '\r';
  if (line_feed_of_cr) return;

  if (byte == kEscape) {
    Reset();
    state_ = State::kEscape;
  } else if (byte == kNul) {
    // A NUL would read as the first half of an extended key.
  } else if (byte == kDel) {
    out.push_back(Plain(kBackspace));  // most terminals send DEL for Backspace
  } else if (byte == '\n') {
    out.push_back(Plain('\r'));
  } else if (byte < 0x80) {
    out.push_back(Plain(byte));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    if (byte < 0xE0) {
      continuation_ = 1;
      code_ = byte & 0x1F;
      minimum_ = 0x80;
    } else if (byte < 0xF0) {
      continuation_ = 2;
      code_ = byte & 0x0F;
      minimum_ = 0x800;
    } else {
      continuation_ = 3;
      code_ = byte & 0x07;
      minimum_ = 0x10000;
    }
  }
  // Other bytes of 80h and above cannot start a UTF-8 character: dropped.
}

void KeyDecoder::Utf8(std::uint8_t byte, std::vector<Key>& out) {
  if ((byte & 0xC0) != 0x80) {
    // A broken character is dropped; the byte that broke it starts afresh.
    Reset();
    Ground(byte, out);
    return;
  }
  code_ = code_ << 6 | (byte & 0x3F);
  if (--continuation_ > 0) return;
  Reset();
  if (code_ < minimum_ || (code_ >= 0xD800 && code_ <= 0xDFFF)) return;
  if (auto ch = UnicodeToCp437(code_)) out.push_back(Plain(*ch));
}

void KeyDecoder::Escape(std::uint8_t byte, std::vector<Key>& out) {
  if (byte == '[') {
    Reset();
    state_ = State::kCsi;
  } else if (byte == 'O') {
    Reset();
    state_ = State::kSs3;
  } else if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
    // Terminals send Alt-x as ESC x.
    Reset();
    out.push_back(Extended(kAltLetter[(byte | 0x20) - 'a']));
  } else if (byte >= '1' && byte <= '9') {
    Reset();
    out.push_back(Extended(static_cast<std::uint8_t>(scan::kAlt1 + byte - '1')));
  } else if (byte == '0') {
    Reset();
    out.push_back(Extended(scan::kAlt1 + 9));
  } else if (byte == kEscape) {
    // Escape pressed twice: the first one is complete.
    out.push_back(Plain(kEscape));
  } else {
    Reset();
    out.push_back(Plain(kEscape));
    Ground(byte, out);
  }
}

void KeyDecoder::Sequence(std::uint8_t byte, std::vector<Key>& out) {
  if (byte == kEscape) {
    Reset();
    state_ = State::kEscape;
    return;
  }
  if (byte < 0x20 || byte > 0x7E) {
    // ECMA-48 lets controls appear inside a sequence; for keys that only
    // happens when one was cut off, so the control is a key of its own.
    Reset();
    Ground(byte, out);
    return;
  }
  if (++length_ > kMaxSequence) state_ = State::kDiscard;
  if (state_ == State::kDiscard) {
    if (IsFinal(byte)) Reset();
    return;
  }
  if (state_ == State::kLinuxFunction) {
    // The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
    if (byte >= 'A' && byte <= 'E') out.push_back(FunctionKey(byte - 'A' + 1, 1));
    Reset();
    return;
  }
  if (byte >= '0' && byte <= '9') {
    if (param_count_ == 0) param_count_ = 1;
    int& value = params_[param_count_ - 1];
    value = value * 10 + (byte - '0');
    if (value > kMaxParamValue) value = kMaxParamValue;
  } else if (byte == ';') {
    if (param_count_ == 0) param_count_ = 1;
    if (param_count_ < kMaxParams) {
      ++param_count_;
    } else {
      private_ = true;
    }
  } else if (byte < 0x40) {
    private_ = true;  // ':' sub-parameters, '<=>?' markers, intermediates
  } else if (state_ == State::kCsi && length_ == 1 && byte == '[') {
    state_ = State::kLinuxFunction;
  } else {
    Dispatch(byte, out);
    Reset();
  }
}

void KeyDecoder::Dispatch(std::uint8_t final_byte, std::vector<Key>& out) {
  if (private_) return;
  const bool csi = state_ == State::kCsi;
  // CSI keys carry the modifier second (ESC [1;3P); SS3 keys of older
  // terminals carry it alone (ESC O 3P).
  int modifier = 1;
  if (csi && param_count_ >= 2) modifier = params_[1];
  if (!csi && param_count_ >= 1) modifier = params_[param_count_ - 1];

  for (const CursorFinal& key : kCursorFinals) {
    if (key.final_byte == final_byte) {
      out.push_back(Extended(key.scan));
      return;
    }
  }
  if (final_byte >= 'P' && final_byte <= 'S') {
    out.push_back(FunctionKey(final_byte - 'P' + 1, modifier));
    return;
  }
  if (final_byte != '~' || !csi) return;  // a sequence we do not know: no key
  const int number = param_count_ > 0 ? params_[0] : 0;
  for (const TildeKey& key : kTildeKeys) {
    if (key.number != number) continue;
    out.push_back(key.function > 0 ? FunctionKey(key.function, modifier) : Extended(key.scan));
    return;
  }
}

void KeyDecoder::Timeout(std::vector<Key>& out) {
  if (state_ == State::kEscape) {
    out.push_back(Plain(kEscape));
  } else if (state_ == State::kCsi && length_ == 0) {
    out.push_back(Plain(kEscape));
    out.push_back(Plain('['));
  } else if (state_ == State::kSs3 && length_ == 0) {
    out.push_back(Extended(kAltLetter['o' - 'a']));  // Alt-Shift-O
  }
  Reset();
}

}  // namespace tiva
