// control_chars.h — the ASCII control characters the door reads, sends and
// interprets, each under one name.
#pragma once

namespace tiva {

// Plain char: every code here lies below 80h, so a char holds the same
// value whether char is signed or not. That keeps comparisons with a
// std::uint8_t byte and with a char of text both exact, and lets the
// constants go into strings and char arrays without casts.
//
// A code with a standard job has its ASCII name; the others are named by
// the Ctrl key that types them.
inline constexpr char kNul = 0x00;
inline constexpr char kCtrlA = 0x01;
inline constexpr char kCtrlC = 0x03;
inline constexpr char kCtrlF = 0x06;
inline constexpr char kBell = 0x07;       // Ctrl-G
inline constexpr char kBackspace = 0x08;  // Ctrl-H
inline constexpr char kLf = 0x0A;         // Ctrl-J
inline constexpr char kCtrlK = 0x0B;
inline constexpr char kFf = 0x0C;  // Ctrl-L: form feed, clears the screen
inline constexpr char kCr = 0x0D;  // Ctrl-M: what Enter sends
inline constexpr char kCtrlR = 0x12;
inline constexpr char kCtrlV = 0x16;
inline constexpr char kCtrlW = 0x17;
inline constexpr char kCtrlX = 0x18;  // also CAN, which cancels a sequence (ECMA-48)
inline constexpr char kCtrlY = 0x19;
inline constexpr char kCtrlZ = 0x1A;  // also the end-of-file mark of DOS text files
inline constexpr char kEscape = 0x1B;
inline constexpr char kDel = 0x7F;

}  // namespace tiva
