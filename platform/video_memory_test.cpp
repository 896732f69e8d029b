#include "platform/video_memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

TEST(VideoMemoryTest, WithoutAPathItIsPlainMemory) {
  IoValue<std::unique_ptr<VideoMemory>> video = VideoMemory::Open(std::nullopt);
  ASSERT_TRUE(video.ok());
  EXPECT_FALSE(video.value->Mapped());
  for (const std::uint8_t byte : video.value->Cells()) ASSERT_EQ(0, byte);
}

TEST(VideoMemoryTest, TheFileShowsTheLiveScreenAndKeepsTheLast) {
  TempDir dir;
  dir.Write("video", std::string(10'000, 'x'));  // a longer file of an older run
  {
    IoValue<std::unique_ptr<VideoMemory>> video = VideoMemory::Open(dir.Path("video"));
    ASSERT_TRUE(video.ok()) << video.error;
    EXPECT_TRUE(video.value->Mapped());
    EXPECT_EQ(std::string(kScreenBytes, '\0'), dir.Read("video"));

    Screen screen(video.value->Cells());
    screen.PutCell(79, 24, 'Q', 0x1E);
    screen.Publish();
    const std::string live = dir.Read("video");
    ASSERT_EQ(static_cast<std::size_t>(kScreenBytes), live.size());
    EXPECT_EQ('Q', live[kScreenBytes - 2]);
    EXPECT_EQ('\x1E', live[kScreenBytes - 1]);
    screen.PutCell(0, 0, 'L', 0x07);  // published as the screen goes
  }
  const std::string after = dir.Read("video");
  ASSERT_EQ(static_cast<std::size_t>(kScreenBytes), after.size());
  EXPECT_EQ('Q', after[kScreenBytes - 2]);
  EXPECT_EQ('L', after[0]);
}

TEST(VideoMemoryTest, AChangedScreenIsAnnouncedByTheFilesTime) {
  TempDir dir;
  IoValue<std::unique_ptr<VideoMemory>> video = VideoMemory::Open(dir.Path("video"));
  ASSERT_TRUE(video.ok()) << video.error;
  const std::filesystem::path path = dir.Path("video");
  const auto long_ago = std::filesystem::last_write_time(path) - std::chrono::hours(24);
  std::filesystem::last_write_time(path, long_ago);

  video.value->AnnounceChanges();
  EXPECT_EQ(long_ago, std::filesystem::last_write_time(path)) << "nothing changed, nothing announced";

  Screen screen(video.value->Cells());
  screen.PutCell(0, 0, 'A', 0x07);
  screen.Publish();
  video.value->AnnounceChanges();
  EXPECT_GT(std::filesystem::last_write_time(path), long_ago) << "a change sets the time";

  std::filesystem::last_write_time(path, long_ago);
  video.value->AnnounceChanges();
  EXPECT_EQ(long_ago, std::filesystem::last_write_time(path)) << "the same change is announced once";
}

TEST(VideoMemoryTest, ABadPathFailsWithAReason) {
  TempDir dir;
  dir.MakeDir("sub");
  struct Case {
    std::string path;
    int error;
  };
  // Open creates a missing file but not its directory, hence the first error; a directory cannot
  // be opened for writing, hence the second.
  const Case kCases[] = {
      {dir.Path("missing/video"), dos_error::kPathNotFound},
      {dir.Path("sub"), dos_error::kAccessDenied},
  };
  for (const Case& c : kCases) {
    std::string message;
    IoValue<std::unique_ptr<VideoMemory>> video = VideoMemory::Open(c.path, &message);
    EXPECT_EQ(c.error, video.error) << c.path;
    EXPECT_EQ(nullptr, video.value) << c.path;
    EXPECT_NE(std::string::npos, message.find(c.path)) << message;
  }
}

}  // namespace
}  // namespace tiva
