// ansi_parser.h — the ANSI escape sequences of the local screen read from a
// byte stream fed in pieces of any size, turned into screen actions. It
// knows nothing of the screen or the door: what an action does is the
// AnsiActions' business.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tiva {

// How many parameters of one sequence are kept; further ones are read and
// dropped.
inline constexpr std::size_t kAnsiParamCount = 100;

enum class CursorDirection : std::uint8_t { kUp, kDown, kForward, kBack };

// What the parser finds, in the order of the bytes. Numbers are as the
// sequence gave them (0 to 255), with the defaults already filled in.
class AnsiActions {
 public:
  virtual ~AnsiActions() = default;
  // Bytes outside any sequence, control characters included, as they
  // stand; never empty. A run is handed on whole as far as it lies in one
  // piece of input.
  virtual void Print(std::string_view text) = 0;
  // "H" and "f": column and row, each at least 1.
  virtual void CursorPosition(int column, int row) = 0;
  // "A" to "D"; `count` may be 0 when the sequence says so.
  virtual void CursorMove(CursorDirection direction, int count) = 0;
  virtual void SaveCursor() = 0;     // "s"
  virtual void RestoreCursor() = 0;  // "u"
  // "J" and "K" with their first parameter (0 when none).
  virtual void EraseDisplay(int mode) = 0;
  virtual void EraseLine(int mode) = 0;
  // "L" and "M"; `count` may be 0.
  virtual void InsertLines(int count) = 0;
  virtual void DeleteLines(int count) = 0;
  // "m" with every kept parameter, at least one.
  virtual void SelectGraphicRendition(std::span<const std::uint8_t> params) = 0;
};

// A two-state reader, as the local screen has always read ANSI: printing,
// or inside a sequence after Escape. Inside one, digits and ";" build the
// parameters, "[" clears them, a further Escape changes nothing, and any
// other byte is the final that ends the sequence (finals it does not know
// are swallowed). So a final right after Escape acts on the last
// sequence's numbers, and a number past 255 drops the sequence at the
// digit that makes it too big (the bytes after it are printed).
class AnsiParser {
 public:
  // Reads `bytes`, calling `actions` as it goes; a sequence cut off at the
  // end is carried on by the next call.
  void Feed(std::string_view bytes, AnsiActions& actions);

  bool InSequence() const { return in_sequence_; }
  // Number of the parameter being read, 1-based; 0 = none seen yet. It
  // stops one past the last kept parameter.
  std::size_t ParamIndex() const { return param_index_; }
  std::span<const std::uint8_t, kAnsiParamCount> Params() const { return params_; }

 private:
  const char* ReadSequence(const char* at, const char* end, AnsiActions& actions);
  const char* ReadNumbers(const char* at, const char* end);
  static const char* SkipNumbers(const char* at, const char* end);
  void ClearParams();
  void Dispatch(std::uint8_t final, AnsiActions& actions);
  std::uint8_t& DefaultFirstParamToOne();

  bool in_sequence_ = false;
  std::uint8_t param_index_ = 0;
  std::array<std::uint8_t, kAnsiParamCount> params_{};
};

}  // namespace tiva
