#include "kit/core/door_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/core/program_end.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

struct DoorFilesTest : ::testing::Test {
  DoorFilesTest() {
    dir.MakeDir("doors");
    dir.MakeDir("data");
    dir.MakeDir("etc/quibo");
  }
  std::string Folder(std::string_view name) const { return dir.Path(name) + "/"; }
  void Place(bool on_path = false) { SetDoorPlaces(state, Folder("doors"), on_path, "quibo", dir.Path("etc")); }

  TempDir dir;
  TestPlatform t;
  DoorState state{t.platform};
};

TEST_F(DoorFilesTest, ThePlacesAreTheProgramsFolderTheSettingAndTheSystemFolderInThatOrder) {
  t.environment.Set("TIVA_DOOR_DIR", dir.Path("data"));
  Place();
  EXPECT_EQ(state.files.DoorPlaces, (std::vector<std::string>{Folder("doors"), Folder("data"), Folder("etc/quibo")}));
  EXPECT_EQ(state.files.DoorName, "quibo");
  EXPECT_EQ(state.files.ProgramDir, Folder("doors"));
}

TEST_F(DoorFilesTest, TheFirstPlaceThatHoldsTheFileWins) {
  t.environment.Set("TIVA_DOOR_DIR", dir.Path("data"));
  Place();
  dir.Write("etc/quibo/quibo.ctl", "system");
  EXPECT_EQ(FindDoorFile(state, "quibo.ctl").path, Folder("etc/quibo") + "quibo.ctl");
  dir.Write("data/quibo.ctl", "setting");
  EXPECT_EQ(FindDoorFile(state, "quibo.ctl").path, Folder("data") + "quibo.ctl");
  dir.Write("doors/QUIBO.CTL", "beside the program, in DOS capitals");
  const DoorFileSearch found = FindDoorFile(state, "quibo.ctl");
  EXPECT_EQ(found.path, Folder("doors") + "quibo.ctl");
  EXPECT_EQ(found.tried, std::vector<std::string>{Folder("doors") + "quibo.ctl"});
}

TEST_F(DoorFilesTest, WhateverStandsInTheFilesPlaceIsFoundSoItsReaderSaysWhatIsWrong) {
  Place();
  dir.Write("etc/quibo/quibo.ctl", "system");
  std::filesystem::create_symlink("quibo.ctl", dir.Path("doors/quibo.ctl"));  // a link to itself
  EXPECT_EQ(FindDoorFile(state, "quibo.ctl").path, Folder("doors") + "quibo.ctl");
  dir.MakeDir("doors/x.ctl");
  EXPECT_EQ(FindDoorFile(state, "x.ctl").path, Folder("doors") + "x.ctl");
}

TEST_F(DoorFilesTest, AMissingFileNamesEveryPlaceLookedAt) {
  t.environment.Set("TIVA_DOOR_DIR", dir.Path("data"));
  Place();
  const DoorFileSearch search = FindDoorFile(state, "quibo.ctl");
  EXPECT_FALSE(search.found());
  EXPECT_EQ(DoorFileMissingText("quibo.ctl", search), "quibo.ctl was not found: looked for " + Folder("doors") +
                                                          "quibo.ctl, " + Folder("data") + "quibo.ctl and " +
                                                          Folder("etc/quibo") + "quibo.ctl");
}

TEST_F(DoorFilesTest, RequireDoorFileEndsWithError2OnTheFirstPlaceAndTellsTheSysopEveryPlace) {
  std::vector<std::string> logged;
  state.hooks.core.Log = [&logged](std::string_view text) { logged.emplace_back(text); };
  state.files.ConfigRead = true;  // a log to write
  Place();
  try {
    (void)RequireDoorFile(state, "quibo.ctl");
    FAIL() << "a missing file ends the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(end.file, Folder("doors") + "quibo.ctl");
  }
  const std::string text =
      "quibo.ctl was not found: looked for " + Folder("doors") + "quibo.ctl and " + Folder("etc/quibo") + "quibo.ctl";
  EXPECT_EQ(state.HostNotices, std::vector<std::string>{text});
  EXPECT_EQ(logged, std::vector<std::string>{text});
}

TEST_F(DoorFilesTest, APathFolderGivesWayToALaterPlaceThatExistsAsTheDoorsFolder) {
  Place(true);
  EXPECT_EQ(state.files.ProgramDir, Folder("etc/quibo"));
  SetDoorPlaces(state, Folder("doors"), true, "quibo", dir.Path("no-etc"));
  EXPECT_EQ(state.files.ProgramDir, Folder("doors")) << "with nothing later, the PATH folder it is";
  SetDoorPlaces(state, Folder("missing"), false, "quibo", dir.Path("etc"));
  EXPECT_EQ(state.files.ProgramDir, Folder("etc/quibo")) << "the first place that exists";
}

TEST_F(DoorFilesTest, ANameWithAFolderIsTakenAsItStandsAndRepeatedPlacesAreLookedAtOnce) {
  t.environment.Set("TIVA_DOOR_DIR", Folder("doors"));
  Place();
  EXPECT_EQ(state.files.DoorPlaces, (std::vector<std::string>{Folder("doors"), Folder("etc/quibo")}));
  dir.Write("data/x.ctl", "x");
  EXPECT_EQ(FindDoorFile(state, dir.Path("data/x.ctl")).path, dir.Path("data/x.ctl"));
}

}  // namespace
}  // namespace tiva
