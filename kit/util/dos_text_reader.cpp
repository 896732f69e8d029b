#include "kit/util/dos_text_reader.h"

#include "kit/util/text_utils.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

// Characters up to this code separate numbers.
constexpr int kLastSeparator = 32;

}  // namespace

DosTextReader::~DosTextReader() {
  if (open_) static_cast<void>(Close());
}

IoResult DosTextReader::Open(std::string_view path, std::uint8_t mode) {
  if (open_) static_cast<void>(Close());
  const IoValue<FileHandle> opened = files_.Open(path, mode);
  if (!opened.ok()) return IoResult{opened.error};
  handle_ = opened.value;
  open_ = true;
  at_end_ = false;
  error_ = dos_error::kNone;
  position_ = 0;
  filled_ = 0;
  return {};
}

IoResult DosTextReader::Close() {
  if (!open_) return IoResult{dos_error::kFileNotOpen};
  open_ = false;
  return files_.Close(handle_);
}

IoValue<int> DosTextReader::Peek() {
  if (!open_) return IoValue<int>::Fail(dos_error::kFileNotOpen);
  if (error_ != dos_error::kNone) return IoValue<int>::Fail(error_);
  if (at_end_) return IoValue<int>{kEnd};
  if (position_ == filled_) {
    const IoValue<std::size_t> read = files_.Read(handle_, buffer_);
    if (!read.ok()) {
      error_ = read.error;
      return IoValue<int>::Fail(error_);
    }
    position_ = 0;
    filled_ = read.value;
    if (filled_ == 0) {
      at_end_ = true;
      return IoValue<int>{kEnd};
    }
  }
  const int byte = buffer_[position_];
  // Whatever follows a Ctrl-Z is not part of the text.
  if (byte == kCtrlZ) {
    at_end_ = true;
    return IoValue<int>{kEnd};
  }
  return IoValue<int>{byte};
}

IoResult DosTextReader::SkipLine() {
  for (;;) {
    const IoValue<int> next = Peek();
    if (!next.ok()) return IoResult{next.error};
    if (next.value == kEnd) return {};
    Take();
    if (next.value == kLf) return {};
    if (next.value == kCr) break;
  }
  const IoValue<int> after = Peek();
  if (!after.ok()) return IoResult{after.error};
  if (after.value == kLf) Take();
  return {};
}

IoResult DosTextReader::ReadLine(Text<>& line) {
  line.clear();
  for (;;) {
    const IoValue<int> next = Peek();
    if (!next.ok()) return IoResult{next.error};
    if (next.value == kEnd) return {};
    if (next.value == kCr || next.value == kLf) return SkipLine();
    // Past 255 characters the text stops growing, so the rest of a long
    // line is read over until its end.
    line += static_cast<char>(next.value);
    Take();
  }
}

IoResult DosTextReader::ReadInteger(std::int32_t& value) {
  value = 0;
  for (;;) {
    const IoValue<int> next = Peek();
    if (!next.ok()) return IoResult{next.error};
    if (next.value == kEnd) return {};
    if (next.value > kLastSeparator) break;
    Take();
  }

  Text<> digits;
  bool too_long = false;
  for (;;) {
    const IoValue<int> next = Peek();
    if (!next.ok()) return IoResult{next.error};
    if (next.value == kEnd || next.value <= kLastSeparator) break;
    // A number longer than a text cannot be valid; it is still read to its
    // end so that nothing of it is taken for the next item.
    if (digits.size() == Text<>::kMax) too_long = true;
    digits += static_cast<char>(next.value);
    Take();
  }
  // A bad number leaves the rest of its line unread, as the standard reader
  // does once an error is pending.
  if (too_long || !ParseInteger(digits, value)) {
    value = 0;
    return IoResult{dos_error::kInvalidNumericFormat};
  }
  return SkipLine();
}

IoResult DosTextReader::ReadInteger16(std::int16_t& value) {
  value = 0;
  std::int32_t wide = 0;
  const IoResult result = ReadInteger(wide);
  if (!result.ok()) return result;
  if (wide < -32768 || wide > 32767) return IoResult{dos_error::kInvalidNumericFormat};
  value = static_cast<std::int16_t>(wide);
  return {};
}

bool DosTextReader::Eof() {
  const IoValue<int> next = Peek();
  return !next.ok() || next.value == kEnd;
}

}  // namespace tiva
