// temp_dir.h — a scratch directory for tests, removed with everything in it
// when the object goes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tiva {

class TempDir {
 public:
  TempDir();  // a new unique directory under /tmp; aborts the test run if it cannot
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory's host path, without a trailing separator.
  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string Path(std::string_view name) const;

  // Writes the file `name` (which may contain "/", the directories are
  // made) with exactly `bytes`, replacing what was there.
  void Write(std::string_view name, std::string_view bytes) const;
  void Write(std::string_view name, std::span<const std::uint8_t> bytes) const;
  // The file's bytes; empty when it does not exist.
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  void MakeDir(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace tiva
