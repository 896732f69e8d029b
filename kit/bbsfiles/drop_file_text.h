// drop_file_text.h — the plain-text drop files other BBSes write (DOOR32.SYS,
// DOOR.SYS): read whole, refused when they cannot be text, split in lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace tiva {

// A drop file is a few hundred bytes; anything this large is not one.
inline constexpr std::size_t kDropFileMaxBytes = 64 * 1024;

struct DropFileText {
  std::string content;
  // Empty when the file was read; otherwise why it is not usable.
  std::string problem;
};

// The whole file, read-only; refused when it cannot be opened, is empty
// (a BBS that failed to write it), is larger than kDropFileMaxBytes or
// holds a NUL byte (a binary file).
DropFileText ReadDropFileText(Files& files, std::string_view path);

// Where a line's text (without its line end) lies in a file's content.
struct LineSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The spans of the lines of `content`: each ends in CR LF or a lone LF
// (both are written today), or a lone CR; a last line without a line end
// counts.
std::vector<LineSpan> DropFileLineSpans(std::string_view content);

// The lines of `content`, each without its line end: CR LF or a lone LF
// (both are written today); a lone CR also ends a line. A last line
// without a line end counts.
std::vector<std::string_view> DropFileLines(std::string_view content);

// `line` without blanks at either end.
std::string_view TrimmedField(std::string_view line);

// The lines of a drop file as fields, numbered from 1. The first field
// that is not the number it should be is kept as the problem; the fields
// read after it are not looked at. A field's value never goes into a
// problem: some lines hold what must not be shown (a password).
class DropFileFields {
 public:
  explicit DropFileFields(std::string_view content) : lines_(DropFileLines(content)) {}

  std::size_t size() const { return lines_.size(); }
  // The line, trimmed; empty past the last line.
  std::string_view Text(std::size_t line) const;
  // The line as a number in [low, high]; `low` and a problem naming the
  // line as `what` otherwise.
  std::int32_t Number(std::size_t line, std::int32_t low, std::int32_t high, std::string_view what);
  const std::string& problem() const { return problem_; }

 private:
  std::vector<std::string_view> lines_;
  std::string problem_;
};

// The file name at the end of a host or DOS path, in upper case, to tell
// the kinds of drop file by.
std::string UpperFileName(std::string_view path);

// Security levels and minutes are held in 16 bits; a BBS that writes more
// means "as much as there is".
std::uint16_t ClampedTo16Bits(std::int32_t value);

}  // namespace tiva
