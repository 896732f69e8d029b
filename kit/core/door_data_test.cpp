#include "kit/core/door_data.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

struct DoorDataTest : ::testing::Test {
  DoorDataTest() {
    dir.MakeDir("doors");
    dir.MakeDir("etc/wall");
  }
  std::string Folder(std::string_view name) const { return dir.Path(name) + "/"; }

  TempDir dir;
  TestPlatform t;
  DoorState state{t.platform};
};

TEST_F(DoorDataTest, TheDoorsTextFilesAreFoundInItsPlacesAndOpened) {
  SetDoorPlaces(state, Folder("doors"), false, "wall", dir.Path("etc"));
  EXPECT_EQ(Folder("doors"), DoorFolder(state));
  dir.Write("etc/wall/WALL.CFG", "colour=14\r\nsecond\r\n");
  DosTextReader reader(*t.platform.files);
  DoorFileSearch search;
  ASSERT_TRUE(OpenDoorTextFile(state, "wall.cfg", reader, &search).ok());
  EXPECT_EQ(Folder("etc/wall") + "wall.cfg", search.path);
  Text<> line;
  ASSERT_TRUE(reader.ReadLine(line).ok());
  EXPECT_EQ("colour=14", line);

  DosTextReader missing(*t.platform.files);
  EXPECT_EQ(dos_error::kFileNotFound, OpenDoorTextFile(state, "none.cfg", missing, &search).error);
  EXPECT_FALSE(search.found());
  EXPECT_EQ(2u, search.tried.size()) << "the program's folder and the system's";
  EXPECT_EQ(dos_error::kFileNotFound, OpenDoorTextFile(state, "none.cfg", missing).error);
}

TEST_F(DoorDataTest, RecordsStayWithTheDoorUnlessItIsInstalledOrTheSysopSaysWhere) {
  struct Case {
    std::string_view name;
    std::string program_folder;
    bool on_path;
    std::string setting;
    std::string data;
  };
  const std::string system_place = std::string(SystemConfigFolder()) + "/wall/";
  const Case cases[] = {
      {"beside the program", Folder("doors"), false, "", Folder("doors")},
      {"the setting wins", Folder("doors"), false, dir.Path("records"), Folder("records")},
      {"the setting with its separator", Folder("doors"), false, Folder("records"), Folder("records")},
  };
  for (const Case& c : cases) {
    TestPlatform platform;
    DoorState s{platform.platform};
    if (!c.setting.empty()) platform.environment.Set("TIVA_DOOR_DATA", c.setting);
    SetDoorPlaces(s, c.program_folder, c.on_path, "wall", dir.Path("etc"));
    EXPECT_EQ(c.data, DoorDataFolder(s)) << c.name;
    EXPECT_EQ(c.data + "WALL.DAT", DoorDataPath(s, "WALL.DAT")) << c.name;
  }
  // An installed door: its folder is the one under the configuration folder.
  state.files.DoorName = "wall";
  state.files.ProgramDir = system_place;
  EXPECT_EQ(std::string(SystemStateFolder()) + "/wall/", DoorDataFolder(state));
}

}  // namespace
}  // namespace tiva
