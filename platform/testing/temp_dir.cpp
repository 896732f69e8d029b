#include "platform/testing/temp_dir.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tiva {

TempDir::TempDir() {
  std::string pattern = "/tmp/tiva-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("TempDir: mkdtemp");
    std::abort();
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Path(std::string_view name) const { return path_ + "/" + std::string(name); }

void TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path file = Path(name);
  std::filesystem::create_directories(file.parent_path());
  // Written over in place and then cut to length, and an empty file made
  // anew: emptying a file that holds data makes some file systems flush it
  // on close, which costs milliseconds, and fuzz targets rewrite their
  // files for every input.
  if (bytes.empty()) (void)unlink(file.c_str());
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A failed cut shows as a longer file to the test that reads it back.
  // Kept in a variable: with _FORTIFY_SOURCE a (void) cast does not quiet
  // the unused-result warning.
  const int cut = ftruncate(fd, static_cast<off_t>(bytes.size()));
  (void)cut;
  close(fd);
}

void TempDir::Write(std::string_view name, std::span<const std::uint8_t> bytes) const {
  Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempDir::Read(std::string_view name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(std::string_view name) const {
  std::error_code ignored;
  return std::filesystem::exists(Path(name), ignored);
}

void TempDir::MakeDir(std::string_view name) const { std::filesystem::create_directories(Path(name)); }

}  // namespace tiva
