#include "platform/host_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/fake_environment.h"
#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

// Directory "cdrive" plays drive C, and whatever lies beside it in the temporary directory is off
// the drive. That lets a test tell a ".." that stops at the root from one that climbs out.
class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("cdrive/RA/MsgBase/x.dat", "x");
    dir_.Write("cdrive/RA/Same.txt", "mixed");
    // These three names differ only in case, so the host's file system must be case-sensitive. On
    // one that is not, they would be a single file and the cases on exact and lowest names could
    // not hold.
    dir_.Write("cdrive/RA/SAME.TXT", "upper");
    dir_.Write("cdrive/RA/same.TXT", "lower");
    dir_.MakeDir("cdrive/Node1");
    environment_.Set("TIVA_DRIVE_C", dir_.Path("cdrive"));
    // Two kinds of unusable drive: E names a directory that is never made and F is set but empty.
    // D is left without a setting as a third. All of them must give error 3, even for a file that
    // may be new.
    environment_.Set("TIVA_DRIVE_E", dir_.Path("gone"));
    environment_.Set("TIVA_DRIVE_F", "");
  }
  // Reads the environment at each call, so a test may change a drive setting between two lookups.
  IoValue<std::string> Resolve(std::string_view path, FinalComponent final_component) {
    return ResolveHostPath(path, environment_, final_component);
  }
  TempDir dir_;
  FakeEnvironment environment_;
};

constexpr FinalComponent kMust = FinalComponent::kMustExist;
constexpr FinalComponent kNew = FinalComponent::kMayBeNew;

TEST_F(HostPathTest, MapsDrivesAndMatchesEveryComponentInAnyCase) {
  struct Case {
    std::string path;
    FinalComponent final_component;
    int error;
    std::string host;  // under the temp dir
  };
  const std::string root = dir_.path();
  // The NUL case gives its length, 24, because a string built from the bare literal would end at
  // the NUL: 19 bytes of path, the NUL and 4 of "junk". For "same.txt" no entry matches exactly,
  // and SAME.TXT wins over Same.txt and same.TXT because "A" (41h) sorts before "a" (61h).
  const Case kCases[] = {
      {"C:\\RA\\MSGBASE\\X.DAT", kMust, 0, "cdrive/RA/MsgBase/x.dat"},
      {"c:\\ra\\msgbase\\x.dat", kMust, 0, "cdrive/RA/MsgBase/x.dat"},
      {"C:/Ra\\MsgBase/X.Dat", kMust, 0, "cdrive/RA/MsgBase/x.dat"},
      {"C:\\\\RA\\.\\MSGBASE\\\\X.DAT", kMust, 0, "cdrive/RA/MsgBase/x.dat"},
      {"C:RA\\MSGBASE\\X.DAT", kMust, 0, "cdrive/RA/MsgBase/x.dat"},
      {std::string("C:\\RA\\MSGBASE\\X.DAT\0junk", 24), kMust, 0, "cdrive/RA/MsgBase/x.dat"},
      {"C:\\", kMust, 0, "cdrive"},
      {"C:", kMust, 0, "cdrive"},
      {"C:\\NODE1\\", kMust, 0, "cdrive/Node1"},
      // A new file keeps its name; an existing one in another case is used.
      {"C:\\RA\\MSGBASE\\New.Dat", kNew, 0, "cdrive/RA/MsgBase/New.Dat"},
      {"C:\\RA\\MSGBASE\\X.DAT", kNew, 0, "cdrive/RA/MsgBase/x.dat"},
      // The exact name first, else the lowest of the case variants.
      {"C:\\RA\\Same.txt", kMust, 0, "cdrive/RA/Same.txt"},
      {"C:\\RA\\same.TXT", kMust, 0, "cdrive/RA/same.TXT"},
      {"C:\\RA\\same.txt", kMust, 0, "cdrive/RA/SAME.TXT"},
      // Host paths, also with the kit's backslash appended.
      {root + "/cdrive/ra/MSGBASE\\X.DAT", kMust, 0, "cdrive/RA/MsgBase/x.dat"},
      {root + "/cdrive/RA\\..\\RA\\Same.txt", kMust, 0, "cdrive/RA/../RA/Same.txt"},
      // What is missing decides the error: the file 2, a directory 3.
      {"C:\\RA\\MSGBASE\\NONE.DAT", kMust, dos_error::kFileNotFound, ""},
      {"C:\\RA\\NONE\\X.DAT", kMust, dos_error::kPathNotFound, ""},
      {"C:\\RA\\NONE\\X.DAT", kNew, dos_error::kPathNotFound, ""},
      {"C:\\RA\\MSGBASE\\X.DAT\\Y", kNew, dos_error::kPathNotFound, ""},
      {root + "/none/x", kMust, dos_error::kPathNotFound, ""},
      // Drives without a usable setting.
      {"D:\\X", kMust, dos_error::kPathNotFound, ""},
      {"E:\\X", kMust, dos_error::kPathNotFound, ""},
      {"E:\\X", kNew, dos_error::kPathNotFound, ""},
      {"F:\\X", kNew, dos_error::kPathNotFound, ""},
      {"", kNew, dos_error::kPathNotFound, ""},
  };
  for (const Case& c : kCases) {
    const IoValue<std::string> host = Resolve(c.path, c.final_component);
    EXPECT_EQ(c.error, host.error) << c.path;
    // A failed lookup has no meaningful value, so the path is compared only where success is
    // expected.
    if (c.error == 0) {
      EXPECT_EQ(root + "/" + c.host, host.value) << c.path;
    }
  }
}

TEST_F(HostPathTest, ParentDirectoriesStopAtTheDrivesRoot) {
  // Stands right beside the drive's root. A ".." that climbed one step too far would find it,
  // where the cases expect error 2 or a new file inside cdrive.
  dir_.Write("outside.txt", "not on drive C");
  dir_.Write("elsewhere/Inner.txt", "behind a link");
  // The link's target has the temporary directory as its parent, not cdrive. If the host followed
  // "Link/..", the lookup would leave the drive and find no RA there; taking back the name "Link"
  // leads to cdrive/RA.
  ASSERT_EQ(0, symlink(dir_.Path("elsewhere").c_str(), dir_.Path("cdrive/Link").c_str()));
  struct Case {
    std::string path;
    FinalComponent final_component;
    int error;
    std::string host;  // under the temp dir
  };
  // In "C:\RA\..\..\New.Dat" the first ".." takes back RA, the second finds nothing left to take,
  // and New.Dat lands in the root. "C:\..\cdrive\RA\Same.txt" gives 3 and not 2, because cdrive is
  // then looked for inside itself and is a missing directory.
  const Case kCases[] = {
      {"C:\\..", kMust, 0, "cdrive"},
      {"C:\\RA\\..", kMust, 0, "cdrive"},
      {"C:..", kMust, 0, "cdrive"},
      {"C:..\\NODE1", kMust, 0, "cdrive/Node1"},
      {"C:\\RA\\..\\..\\New.Dat", kNew, 0, "cdrive/New.Dat"},
      {"C:\\..\\..\\..\\..\\ESCAPE1.LOG", kNew, 0, "cdrive/ESCAPE1.LOG"},
      {"C:\\RA\\MsgBase\\..\\..\\..\\outside.txt", kNew, 0, "cdrive/outside.txt"},
      {"C:\\..\\outside.txt", kMust, dos_error::kFileNotFound, ""},
      {"C:\\..\\cdrive\\RA\\Same.txt", kMust, dos_error::kPathNotFound, ""},
      // Mixed separators and "." components, names matched in any case.
      {"c:/ra\\msgbase/..\\./SAME.TXT", kMust, 0, "cdrive/RA/SAME.TXT"},
      {"C:\\ra\\.\\MSGBASE\\..\\..\\RA\\same.txt", kMust, 0, "cdrive/RA/SAME.TXT"},
      {"C:\\RA\\MSGBASE\\..\\MsgBase\\X.DAT", kMust, 0, "cdrive/RA/MsgBase/x.dat"},
      // ".." after a file or a missing directory is as wrong as on DOS.
      {"C:\\RA\\MSGBASE\\X.DAT\\..\\X.DAT", kMust, dos_error::kPathNotFound, ""},
      {"C:\\RA\\NONE\\..\\Same.txt", kMust, dos_error::kPathNotFound, ""},
      // A link set up inside the drive is followed; ".." after it goes
      // back to where the link stands, not to the link's target's parent.
      {"C:\\LINK\\INNER.TXT", kMust, 0, "cdrive/Link/Inner.txt"},
      {"C:\\Link\\..\\RA\\Same.txt", kMust, 0, "cdrive/RA/Same.txt"},
      {"C:\\Link\\..\\..\\outside.txt", kMust, dos_error::kFileNotFound, ""},
  };
  for (const Case& c : kCases) {
    const IoValue<std::string> host = Resolve(c.path, c.final_component);
    EXPECT_EQ(c.error, host.error) << c.path;
    if (c.error == 0) {
      EXPECT_EQ(dir_.path() + "/" + c.host, host.value) << c.path;
    }
  }
}

TEST_F(HostPathTest, HostPathsKeepTheirParentDirectories) {
  dir_.Write("outside.txt", "not on drive C");
  const std::string root = dir_.path();
  // The path runs through drive C's directory but is written as a host path, so no root stops it:
  // both ".." stay in the result and lead to the file outside.
  const IoValue<std::string> host = Resolve(root + "/cdrive/RA/../../outside.txt", kMust);
  EXPECT_EQ(root + "/cdrive/RA/../../outside.txt", host.value);
  const IoValue<std::string> backslashed = Resolve(root + "/cdrive\\..\\outside.txt", kMust);
  EXPECT_EQ(root + "/cdrive/../outside.txt", backslashed.value);
}

TEST_F(HostPathTest, RelativePathsStartInTheCurrentDirectory) {
  const std::string saved = std::filesystem::current_path();
  ASSERT_EQ(0, chdir(dir_.Path("cdrive").c_str()));
  const IoValue<std::string> file = Resolve("ra\\msgbase\\X.DAT", kMust);
  // Dropping the "." leaves no component at all, which must come out as "." and not as an empty
  // string.
  const IoValue<std::string> here = Resolve(".\\", kMust);
  const IoValue<std::string> missing = Resolve("ra\\none.dat", kMust);
  // Back before the checks, so that later tests do not start in this test's directory.
  ASSERT_EQ(0, chdir(saved.c_str()));
  EXPECT_EQ("RA/MsgBase/x.dat", file.value);
  EXPECT_EQ(".", here.value);
  EXPECT_EQ(dos_error::kFileNotFound, missing.error);
}

// A relative path is a path on the drive that holds the current directory.
TEST_F(HostPathTest, RelativeParentsStopAtTheRootOfTheCurrentDrive) {
  dir_.Write("outside.txt", "not on drive C");
  const std::string saved = std::filesystem::current_path();
  struct Case {
    std::string current;  // under the temp dir
    std::string path;
    FinalComponent final_component;
    int error;
    std::string host;  // relative, as looked up
    // What ClampRelativeParents returns: separators and letter case stay as written, since it does
    // not swap in the names found on disk.
    std::string clamped;
  };
  // MsgBase lies two levels below the root, so of four leading ".." two are kept. In
  // "x.dat\..\..\..\..\Node1" the first ".." takes back x.dat and the other three shrink to two;
  // the lookup still fails with 3, because x.dat is a file and not a directory. In cdrive itself
  // no ".." is kept, and a lone ".." becomes ".".
  const Case kCases[] = {
      {"cdrive/RA/MsgBase", "..\\Same.txt", kMust, 0, "../Same.txt", "..\\Same.txt"},
      {"cdrive/RA/MsgBase", "..\\..\\..\\..\\outside.txt", kNew, 0, "../../outside.txt", "..\\..\\outside.txt"},
      {"cdrive/RA/MsgBase", "..\\..\\..\\outside.txt", kMust, dos_error::kFileNotFound, "", "..\\..\\outside.txt"},
      {"cdrive/RA/MsgBase", "x.dat\\..\\..\\..\\..\\Node1", kMust, dos_error::kPathNotFound, "", "..\\..\\Node1"},
      {"cdrive/RA/MsgBase", "..\\..\\..\\NODE1\\.\\..\\RA\\same.txt", kMust, 0, "../../RA/SAME.TXT",
       "..\\..\\RA\\same.txt"},
      {"cdrive", "..\\RA\\Same.txt", kMust, 0, "RA/Same.txt", "RA\\Same.txt"},
      {"cdrive", "..", kMust, 0, ".", "."},
      // Without "..", nothing changes.
      {"cdrive/RA", "MsgBase\\X.DAT", kMust, 0, "MsgBase/x.dat", "MsgBase\\X.DAT"},
      // Off every mapped drive, the host follows ".." as it likes.
      {"", "cdrive\\..\\outside.txt", kMust, 0, "cdrive/../outside.txt", "cdrive\\..\\outside.txt"},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(0, chdir(dir_.Path(c.current).c_str())) << c.current;
    // Both calls must run before the directory is changed back, as each result depends on how deep
    // the current directory lies in the drive.
    const IoValue<std::string> host = Resolve(c.path, c.final_component);
    const std::string clamped = ClampRelativeParents(c.path, environment_);
    ASSERT_EQ(0, chdir(saved.c_str()));
    EXPECT_EQ(c.error, host.error) << c.current << " " << c.path;
    if (c.error == 0) {
      EXPECT_EQ(c.host, host.value) << c.current << " " << c.path;
    }
    // Checked for failing lookups too: the clamped text is well defined even when nothing is found
    // under it.
    EXPECT_EQ(c.clamped, clamped) << c.current << " " << c.path;
  }
}

TEST_F(HostPathTest, TheCurrentDrivesRootIsFoundThroughLinksAndNesting) {
  ASSERT_EQ(0, symlink(dir_.Path("cdrive").c_str(), dir_.Path("linked").c_str()));
  // Drive C is now named through a link while the current directory is entered by its real path.
  // The root must be recognised as the same directory although the two spellings differ. Of the
  // three ".." two reach the root and the third is dropped.
  environment_.Set("TIVA_DRIVE_C", dir_.Path("linked"));
  const std::string saved = std::filesystem::current_path();
  ASSERT_EQ(0, chdir(dir_.Path("cdrive/RA/MsgBase").c_str()));
  const IoValue<std::string> linked = Resolve("..\\..\\..\\RA\\Same.txt", kMust);
  // Drive R lies inside drive C: its root is the nearer one.
  environment_.Set("TIVA_DRIVE_R", dir_.Path("cdrive/RA"));
  // From MsgBase the root of R is one level up and that of C two. One ".." is kept, giving
  // "../Same.txt"; measured from C both would stay and the file would be missed.
  const IoValue<std::string> nested = Resolve("..\\..\\Same.txt", kMust);
  ASSERT_EQ(0, chdir(saved.c_str()));
  EXPECT_EQ("../../RA/Same.txt", linked.value);
  EXPECT_EQ("../Same.txt", nested.value);
}

// Waits (a few milliseconds at most) until the coarse clock, the one the
// system stamps changes with, has left the step in which `path` last
// changed: a listing made from then on may be kept.
void WaitForTheNextClockStep(const std::string& path) {
  struct stat info {};
  ASSERT_EQ(0, stat(path.c_str(), &info));
  for (int tries = 0; tries < 200; ++tries) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > info.st_ctim.tv_sec || (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec > info.st_ctim.tv_nsec))
      return;
    const timespec pause{0, 1'000'000};
    nanosleep(&pause, nullptr);
  }
  FAIL() << "the clock did not move past " << path << "'s change time";
}

// What the other nodes and the BBS do meanwhile must be seen: names added,
// renamed or removed after a lookup listed a directory are found (or no
// longer found) by the next one, at once, in a directory whose listing was
// kept (its last change long enough ago) as much as in one just changed or
// one whose modification time was set back.
TEST_F(HostPathTest, ChangesAfterALookupAreSeenByTheNext) {
  enum class Before { kFresh, kTimeSetBack, kSettled };
  for (const Before before : {Before::kFresh, Before::kTimeSetBack, Before::kSettled}) {
    const char* name = before == Before::kFresh ? "Fresh" : before == Before::kTimeSetBack ? "SetBack" : "Settled";
    SCOPED_TRACE(name);
    const std::string sub = std::string("cdrive/") + name;
    dir_.MakeDir(sub);
    const std::string host = dir_.Path(sub);
    const auto age = [&] {
      if (before == Before::kTimeSetBack) {
        const timespec long_ago[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, host.c_str(), long_ago, 0));
      }
      if (before == Before::kSettled) WaitForTheNextClockStep(host);
    };
    const std::string dos = "C:\\" + std::string(name) + "\\NODE2.RA";
    age();
    EXPECT_EQ(dos_error::kFileNotFound, Resolve(dos, kMust).error);
    EXPECT_EQ(dos_error::kFileNotFound, Resolve(dos, kMust).error) << "the kept listing";
    dir_.Write(sub + "/node2.ra", "hello");
    ASSERT_EQ(0, Resolve(dos, kMust).error);
    EXPECT_EQ(host + "/node2.ra", Resolve(dos, kMust).value);
    age();
    EXPECT_EQ(host + "/node2.ra", Resolve(dos, kMust).value) << "listed again";
    ASSERT_EQ(0, rename((host + "/node2.ra").c_str(), (host + "/Node2.Ra").c_str()));
    EXPECT_EQ(host + "/Node2.Ra", Resolve(dos, kMust).value);
    age();
    EXPECT_EQ(host + "/Node2.Ra", Resolve(dos, kMust).value) << "listed again";
    ASSERT_EQ(0, unlink((host + "/Node2.Ra").c_str()));
    EXPECT_EQ(dos_error::kFileNotFound, Resolve(dos, kMust).error);
    age();
    EXPECT_EQ(dos_error::kFileNotFound, Resolve(dos, kMust).error) << "listed again";
    dir_.Write(sub + "/NODE2.ra", "again");
    EXPECT_EQ(host + "/NODE2.ra", Resolve(dos, kMust).value);
  }
}

// The lookup tells what it learnt of the path it found, so that its caller
// need not ask the system again: what the system said of a name it asked
// about, or that a new name was not there.
TEST_F(HostPathTest, SaysWhatItLearntOfThePathFound) {
  struct Case {
    std::string_view path;
    FinalComponent final_component;
    PathKnown known;
  };
  const Case cases[] = {
      {"C:\\RA\\MsgBase\\x.dat", kMust, PathKnown::kThere},    {"C:\\RA\\MsgBase", kMust, PathKnown::kThere},
      {"C:\\ra\\msgbase\\x.dat", kMust, PathKnown::kThere},    {"C:\\RA\\MsgBase\\X.DAT", kMust, PathKnown::kNotAsked},
      {"C:\\RA\\MsgBase\\x.dat", kNew, PathKnown::kThere},     {"C:\\RA\\MsgBase\\new.dat", kNew, PathKnown::kMissing},
      {"C:\\ra\\msgbase\\new.dat", kNew, PathKnown::kMissing}, {"C:\\RA\\MsgBase\\..", kMust, PathKnown::kNotAsked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    struct stat info {};
    PathKnown known = PathKnown::kNotAsked;
    const IoValue<std::string> found = ResolveHostPath(c.path, environment_, c.final_component, info, known);
    ASSERT_EQ(0, found.error);
    EXPECT_EQ(c.known, known);
    struct stat again {};
    const bool there = stat(found.value.c_str(), &again) == 0;
    EXPECT_EQ(c.known != PathKnown::kMissing, there);
    if (known != PathKnown::kThere) continue;
    EXPECT_EQ(again.st_ino, info.st_ino);
    EXPECT_EQ(again.st_mode, info.st_mode);
  }
}

// "c:ra" counts as rooted because a drive path is looked up from the drive's root, whatever the
// current directory. "1:\X" does not: a digit is no drive letter, and the path does not start with
// a separator.
TEST(HostPathFormTest, RootedPathsAndJoins) {
  EXPECT_TRUE(IsRootedPath("C:\\RA"));
  EXPECT_TRUE(IsRootedPath("c:ra"));
  EXPECT_TRUE(IsRootedPath("\\RA"));
  EXPECT_TRUE(IsRootedPath("/srv/bbs"));
  EXPECT_FALSE(IsRootedPath("RA\\NODE1"));
  EXPECT_FALSE(IsRootedPath("1:\\X"));
  EXPECT_FALSE(IsRootedPath(""));
  EXPECT_EQ("a/b", JoinHostPath("a", "b"));
  EXPECT_EQ("/b", JoinHostPath("/", "b"));
  EXPECT_EQ("b", JoinHostPath("", "b"));
}

}  // namespace
}  // namespace tiva
