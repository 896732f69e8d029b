// dos_text_reader.h — DosTextReader: reads a DOS text file line by line and
// number by number, the way the standard text reader does. A line ends at a
// CR (an LF right after it belongs to the line end) and, as files written on
// this host end their lines, at a lone LF; a Ctrl-Z ends the file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/util/text.h"
#include "platform/files.h"

namespace tiva {

class DosTextReader {
 public:
  // Reads through `files`, which must outlive the reader.
  explicit DosTextReader(Files& files) : files_(files) {}
  DosTextReader(const DosTextReader&) = delete;
  DosTextReader& operator=(const DosTextReader&) = delete;
  // Closes the file if it is still open.
  ~DosTextReader();

  // Opens `path` for reading (text files are only ever read); the Files
  // error (2 no such file, ...) on failure. An open file is closed first.
  IoResult Open(std::string_view path, std::uint8_t mode = open_mode::kRead | open_mode::kCompatibility);
  // Closes the file; 103 when none is open.
  IoResult Close();

  // The next line without its line end, cut to 255 characters (the rest of
  // a longer line is skipped). At the end of the file: an empty text, no error.
  IoResult ReadLine(Text<>& line);

  // The next number: characters up to code 32 (line ends too) are skipped,
  // the number runs to the next such character, and the rest of its line is
  // then skipped. 106 (and 0) when it is not a number that fits 32 bits;
  // 0 and no error at the end of the file.
  IoResult ReadInteger(std::int32_t& value);
  // As ReadInteger, and also 106 (and 0) for a number outside -32768..32767.
  IoResult ReadInteger16(std::int16_t& value);

  // True at the end of the file or at a Ctrl-Z; also true after a read
  // error, which the next read then reports.
  bool Eof();

 private:
  static constexpr int kEnd = -1;

  // The next byte without taking it, or kEnd; a read error is kept and
  // returned by every later call.
  IoValue<int> Peek();
  void Take() { ++position_; }
  // Takes everything up to and including the next line end.
  IoResult SkipLine();

  Files& files_;
  FileHandle handle_ = -1;
  bool open_ = false;
  bool at_end_ = false;
  int error_ = dos_error::kNone;
  std::array<std::uint8_t, 512> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace tiva
