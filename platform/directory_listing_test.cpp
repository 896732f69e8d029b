#include "platform/directory_listing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

struct Found {
  std::optional<std::string> name;
  int error = 0;
};

Found Look(const std::string& directory, std::string_view name) {
  struct stat info {};
  EXPECT_EQ(0, stat(directory.c_str(), &info));
  Found found;
  found.name = NameIgnoringCase(directory, info, name, found.error);
  return found;
}

// The name as the directory spells it, the lowest in byte order when
// several spellings are there; nothing for a name that is not there in any
// case, and nothing but an error where the directory cannot be listed.
TEST(DirectoryListingTest, MatchesWithoutRegardToCase) {
  TempDir dir;
  dir.Write("Sub/Same.txt", "mixed");
  dir.Write("Sub/SAME.TXT", "upper");
  dir.Write("Sub/same.TXT", "lower");
  dir.Write("Sub/Other.Dat", "x");
  const std::string sub = dir.Path("Sub");
  struct Case {
    std::string_view name;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"same.txt", "SAME.TXT"},      {"OTHER.DAT", "Other.Dat"}, {"other.dat", "Other.Dat"},
      {"missing.dat", std::nullopt}, {"Other.Da", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Found found = Look(sub, c.name);
    EXPECT_EQ(0, found.error);
    EXPECT_EQ(c.found, found.name);
  }
}

TEST(DirectoryListingTest, ADirectoryGoneSaysWhy) {
  TempDir dir;
  dir.MakeDir("Gone");
  const std::string gone = dir.Path("Gone");
  struct stat info {};
  ASSERT_EQ(0, stat(gone.c_str(), &info));
  ASSERT_EQ(0, rmdir(gone.c_str()));
  int error = 0;
  EXPECT_EQ(std::nullopt, NameIgnoringCase(gone, info, "x", error));
  EXPECT_EQ(ENOENT, error);
}

// The empty directory name is the current directory, as for lookups of
// relative paths.
TEST(DirectoryListingTest, TheEmptyNameIsTheCurrentDirectory) {
  TempDir dir;
  dir.Write("Here.Txt", "x");
  const std::filesystem::path saved = std::filesystem::current_path();
  ASSERT_EQ(0, chdir(dir.path().c_str()));
  struct stat info {};
  ASSERT_EQ(0, stat(".", &info));
  int error = 0;
  const std::optional<std::string> found = NameIgnoringCase("", info, "HERE.TXT", error);
  ASSERT_EQ(0, chdir(saved.c_str()));
  EXPECT_EQ(0, error);
  EXPECT_EQ("Here.Txt", found);
}

}  // namespace
}  // namespace tiva
