#include "board/video_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/testing/temp_dir.h"

namespace tiva::board {
namespace {

TEST(VideoFileTest, RefusesWhatIsNoScreenFile) {
  TempDir dir;
  dir.Write("short", std::string(3999, 'x'));
  dir.Write("long", std::string(4001, 'x'));
  dir.Write("empty", "");
  dir.MakeDir("dir");
  ASSERT_EQ(0, mkfifo(dir.Path("fifo").c_str(), 0600));
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
      {"missing", "No such file or directory"},
      {"dir", "not a regular file"},
      {"fifo", "not a regular file"},
      {"short", "holds 3999 bytes, not the 4000 of an 80x25 screen"},
      {"long", "holds 4001 bytes"},
      {"empty", "holds 0 bytes"},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const VideoFile::Opened opened = VideoFile::Open(dir.Path(c.name));
    EXPECT_EQ(nullptr, opened.file) << c.name;
    EXPECT_EQ(0u, opened.error.find(dir.Path(c.name) + ": ")) << opened.error;
    EXPECT_NE(std::string::npos, opened.error.find(c.reason)) << opened.error;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.name << " waited";
  }
}

// The door keeps the file live through a shared mapping; every Read sees
// the cells as they are at that moment.
TEST(VideoFileTest, ReadsSeeWhatTheDoorWritesThroughItsMapping) {
  TempDir dir;
  dir.Write("video", std::string(kScreenBytes, '\0'));
  const int fd = open(dir.Path("video").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  void* mapping = mmap(nullptr, kScreenBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(MAP_FAILED, mapping);
  auto* door_cells = static_cast<std::uint8_t*>(mapping);

  const VideoFile::Opened opened = VideoFile::Open(dir.Path("video"));
  ASSERT_NE(nullptr, opened.file) << opened.error;
  ScreenCells cells{};
  std::string error;
  for (const std::uint8_t ch : {'A', 'B'}) {
    door_cells[0] = ch;
    door_cells[kScreenBytes - 1] = static_cast<std::uint8_t>(ch + 0x40);
    ASSERT_TRUE(opened.file->Read(cells, error)) << error;
    EXPECT_EQ(ch, cells[0]);
    EXPECT_EQ(ch + 0x40, cells[kScreenBytes - 1]);
  }
  munmap(mapping, kScreenBytes);

  ASSERT_EQ(0, ftruncate(fd, 100));
  EXPECT_FALSE(opened.file->Read(cells, error));
  EXPECT_EQ(dir.Path("video") + ": holds 100 bytes, not the 4000 of an 80x25 screen", error);
  close(fd);
}

}  // namespace
}  // namespace tiva::board
