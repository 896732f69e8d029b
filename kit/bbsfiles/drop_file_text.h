// drop_file_text.h — the plain-text drop files other BBSes write (DOOR32.SYS,
// DOOR.SYS): read whole, refused when they cannot be text, split in lines.
#pragma once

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

// The whole file, read-only; refused when it cannot be opened, is larger
// than kDropFileMaxBytes or holds a NUL byte (a binary file).
DropFileText ReadDropFileText(Files& files, std::string_view path);

// The lines of `content`, each without its line end: CR LF or a lone LF
// (both are written today); a lone CR also ends a line. A last line
// without a line end counts.
std::vector<std::string_view> DropFileLines(std::string_view content);

// `line` without blanks at either end.
std::string_view TrimmedField(std::string_view line);

}  // namespace tiva
