// format_text_detail.h — the compile-time half of format_text.h: reading a
// pattern's placeholders, so that a pattern can be checked against its
// arguments when the program is compiled.
#pragma once

#include <cstddef>
#include <string_view>

namespace tiva::format_detail {

// Where the placeholder that starts at `open` (a '{' not doubled) ends: the
// index of its '}', or npos when it is not a placeholder.
constexpr std::size_t PlaceholderEnd(std::string_view pattern, std::size_t open) {
  std::size_t i = open + 1;
  if (i < pattern.size() && pattern[i] == ':') {
    ++i;
    if (i < pattern.size() && (pattern[i] == '<' || pattern[i] == '>')) ++i;
    unsigned width = 0;
    std::size_t digits = 0;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
      width = width * 10 + static_cast<unsigned>(pattern[i] - '0');
      if (width > 255) return std::string_view::npos;
      ++i;
      ++digits;
    }
    if (digits == 0) return std::string_view::npos;
  }
  if (i < pattern.size() && pattern[i] == '}') return i;
  return std::string_view::npos;
}

constexpr int CountPlaceholders(std::string_view pattern) {
  int count = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char ch = pattern[i];
    if ((ch == '{' || ch == '}') && i + 1 < pattern.size() && pattern[i + 1] == ch) {
      ++i;
      continue;
    }
    if (ch == '}') return -1;
    if (ch != '{') continue;
    const std::size_t end = format_detail::PlaceholderEnd(pattern, i);
    if (end == std::string_view::npos) return -1;
    ++count;
    i = end;
  }
  return count;
}

}  // namespace tiva::format_detail
