// terminal_model.h — a small terminal for tests that draws what the screen
// renderer sends, so a test can look at the cells a sysop would see.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tiva {

// How the model reads the bytes between sequences.
enum class TerminalEncoding { kUtf8, kSingleByte };

// Knows exactly the sequences the renderer uses: cursor moves (CSI row;col
// H), erasing the display (CSI 2J), colours (CSI ... m, not kept) and the
// cursor shown or hidden (CSI ?25h / ?25l). Characters are placed at the
// cursor, which stops at the right edge. Anything it does not know, a
// control byte, a character written past the right edge or a move off the
// terminal is a fault, listed in Faults(). Feed may cut a sequence in two.
class TerminalModel {
 public:
  TerminalModel(int columns, int rows, TerminalEncoding encoding = TerminalEncoding::kUtf8);

  void Feed(std::string_view bytes);

  // Row `row` (0-based), one code point per cell (a byte's value for
  // kSingleByte); a cell never written holds a space.
  const std::u32string& Row(int row) const { return cells_[static_cast<std::size_t>(row)]; }
  // The same as UTF-8, for comparing and printing.
  std::string RowUtf8(int row) const;
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  bool CursorVisible() const { return cursor_visible_; }
  int Clears() const { return clears_; }
  const std::vector<std::string>& Faults() const { return faults_; }

 private:
  void Put(char32_t code);
  void Sequence(std::string_view parameters, char final_byte);
  void Fault(std::string what);

  int columns_;
  int rows_;
  TerminalEncoding encoding_;
  std::vector<std::u32string> cells_;
  int column_ = 0;
  int row_ = 0;
  bool pending_wrap_ = false;  // the last column was written
  bool cursor_visible_ = true;
  int clears_ = 0;
  std::string pending_;  // an unfinished sequence or UTF-8 character
  std::vector<std::string> faults_;
};

}  // namespace tiva
