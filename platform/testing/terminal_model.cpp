/*
 * Plays the receiving side of a terminal: Feed gathers bytes in pending_ until they make up a
 * sequence or a character, then gives them to Sequence or Put, which change the cells and the
 * cursor. pending_ lasts from one Feed to the next, so input may be cut anywhere. What is refused
 * is added to faults_ and reading goes on with the next byte.
 */
#include "platform/testing/terminal_model.h"

#include <cctype>
#include <cstdint>

namespace tiva {

namespace {

constexpr char kEsc = 0x1B;

// The length of the UTF-8 character that starts with `lead`; 0 when it
// cannot start one.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up end here.
  return 0;
}

// Needs one to four bytes, since their count picks the mask that strips the length bits from the
// lead. E2 94 80: 0xE2 & 0x0F is 2, then 2 << 6 | 0x14 is 0x94, then 0x94 << 6 | 0 is 0x2500.
char32_t DecodeUtf8(std::string_view bytes) {
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = static_cast<unsigned char>(bytes[0]) & kLeadMask[bytes.size()];
  for (std::size_t i = 1; i < bytes.size(); ++i) code = code << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  return code;
}

// "row;col" into two 1-based numbers (missing ones are 1).
void ReadPosition(std::string_view parameters, int& row, int& column) {
  // The defaults stand for whatever is left out: "5;" gives 5;1 and ";7" gives 1;7.
  row = 1;
  column = 1;
  const std::size_t semicolon = parameters.find(';');
  const std::string first(parameters.substr(0, semicolon));
  if (!first.empty()) row = std::stoi(first);
  if (semicolon != std::string_view::npos && semicolon + 1 < parameters.size()) {
    column = std::stoi(std::string(parameters.substr(semicolon + 1)));
  }
}

}  // namespace

TerminalModel::TerminalModel(int columns, int rows, TerminalEncoding encoding)
    : columns_(columns),
      rows_(rows),
      encoding_(encoding),
      cells_(static_cast<std::size_t>(rows), std::u32string(static_cast<std::size_t>(columns), U' ')) {}

std::string TerminalModel::RowUtf8(int row) const {
  std::string out;
  for (const char32_t code : Row(row)) {
    // A kSingleByte cell holds the bare byte value, so 0xB3 is printed as C2 B3 (U+00B3), with no
    // code page applied.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

void TerminalModel::Fault(std::string what) { faults_.push_back(std::move(what)); }

void TerminalModel::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    pending_ += byte;
    const auto lead = static_cast<unsigned char>(pending_[0]);
    if (lead == kEsc) {
      if (pending_.size() == 1) continue;
      if (pending_[1] != '[') {
        Fault("escape not followed by [");
        pending_.clear();
        continue;
      }
      const auto last = static_cast<unsigned char>(pending_.back());
      // The size test is for the [ itself, which would otherwise be taken for the final byte.
      if (pending_.size() == 2 || std::isdigit(last) || last == ';' || last == '?') continue;
      // Cuts off ESC, [ and the final byte: ESC[5;10H has 7 bytes, so the 4 in "5;10" are passed
      // on with H. The view points into pending_, which may be cleared only afterwards.
      Sequence(std::string_view(pending_).substr(2, pending_.size() - 3), static_cast<char>(last));
      pending_.clear();
      continue;
    }
    if (lead < 0x20 || lead == 0x7F) {
      Fault("control byte " + std::to_string(lead));
      pending_.clear();
      continue;
    }
    if (encoding_ == TerminalEncoding::kSingleByte) {
      Put(lead);
      pending_.clear();
      continue;
    }
    const std::size_t length = Utf8Length(lead);
    if (length == 0) {
      Fault("not UTF-8: byte " + std::to_string(lead));
      pending_.clear();
    } else if (pending_.size() == length) {
      Put(DecodeUtf8(pending_));
      pending_.clear();
    }
  }
}

void TerminalModel::Put(char32_t code) {
  // The cursor stays on the last column once that is filled, so this flag tells a full row from
  // one with a cell left. On 80 columns the 80th character is stored and the 81st is dropped with
  // a fault.
  if (pending_wrap_) {
    Fault("character past the right edge in row " + std::to_string(row_ + 1));
    return;
  }
  cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = code;
  if (column_ + 1 < columns_) {
    ++column_;
  } else {
    pending_wrap_ = true;
  }
}

void TerminalModel::Sequence(std::string_view parameters, char final_byte) {
  if (final_byte == 'm') return;
  if (final_byte == 'H') {
    int row = 1;
    int column = 1;
    ReadPosition(parameters, row, column);
    // Tested before anything is changed, so a refused move leaves the cursor and pending_wrap_ as
    // they were.
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
      Fault("move off the terminal to " + std::to_string(row) + ';' + std::to_string(column));
      return;
    }
    row_ = row - 1;
    column_ = column - 1;
    pending_wrap_ = false;
  } else if (final_byte == 'J' && parameters == "2") {
    // Erasing blanks the cells but does not move the cursor or reset pending_wrap_; a move must
    // follow before writing on after a full row.
    for (std::u32string& row : cells_) row.assign(row.size(), U' ');
    ++clears_;
  } else if ((final_byte == 'h' || final_byte == 'l') && parameters == "?25") {
    cursor_visible_ = final_byte == 'h';
  } else {
    Fault("unknown sequence " + std::string(parameters) + final_byte);
  }
}

}  // namespace tiva
