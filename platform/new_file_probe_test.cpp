#include "platform/new_file_probe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/errno_to_dos.h"
#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

TEST(NewFileProbeTest, AWritableFolderTakesANewFileAndKeepsNothingOfTheTest) {
  TempDir dir;
  EXPECT_EQ(NewFileProblem(dir.path()), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(NewFileProbeTest, AFolderThatIsNotThereSaysSo) {
  TempDir dir;
  EXPECT_EQ(NewFileProblem(dir.Path("missing")), "no such file or directory");
}

TEST(NewFileProbeTest, TheCausesASysopMeetsAreNamedAsTheyAre) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {EROFS, "read-only file system"},
      {ENOSPC, "no space left on device"},
      {EACCES, "permission denied"},
      {EDQUOT, "disk quota exceeded"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostErrorText(c.error), c.text) << c.error;
}

}  // namespace
}  // namespace tiva
