// log_tail.h — the last lines of the system log, followed as it grows.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tiva::web {

class LogTail {
 public:
  static constexpr std::size_t kKeptLines = 100;

  explicit LogTail(std::string path) : path_(std::move(path)) {}

  // Reads what was added since the last call (on the first, the file's
  // last lines): the new whole lines as UTF-8 (CP437 glyphs). `restarted`
  // is set when the file was cut or replaced, so the lines start afresh.
  std::vector<std::string> ReadNew(bool& restarted);

  // The lines kept, oldest first.
  const std::deque<std::string>& Lines() const { return lines_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::uint64_t offset_ = 0;
  std::uint64_t inode_ = 0;
  bool started_ = false;
  std::string partial_;
  std::deque<std::string> lines_;
};

}  // namespace tiva::web
