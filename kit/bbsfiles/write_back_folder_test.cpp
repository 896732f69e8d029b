#include "kit/bbsfiles/write_back_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/bbsfiles/bbs_types.h"
#include "platform/testing/forwarding_files.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// Files whose every folder answers the probe with `cause`.
class ProbedFiles : public ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  std::string NewFileProblem(std::string_view directory) override {
    asked.emplace_back(directory);
    return cause;
  }
  std::string cause;
  std::vector<std::string> asked;
};

struct WriteBackFolderTest : ::testing::Test {
  WriteBackFolderTest() {
    t.platform.files = &files;
    state.files.CurrentDir = dir.path() + "/";
    state.files.BbsTypes.resize(1);
    RegisterDropFileTypes(state);
  }
  void RunUnder(const char* name) {
    state.files.BbsKind = bbs_kind::kRegistered;
    for (std::size_t i = 1; i < state.files.BbsTypes.size(); ++i)
      if (state.files.BbsTypes[i].name.view() == name) state.files.BbsTypeSelection = i;
  }

  TempDir dir;
  TestPlatform t;
  ProbedFiles files{t.files};
  DoorState state{t.platform};
};

TEST_F(WriteBackFolderTest, AFolderThatCannotTakeTheFileIsNamedWithItsCause) {
  files.cause = "read-only file system";
  EXPECT_EQ(WriteBackFolderProblem(state),
            "the drop file cannot be written back: read-only file system (" + dir.path() + " cannot take a new file)");
  EXPECT_EQ(files.asked, std::vector<std::string>{dir.path() + "/"});
  CheckWriteBackFolder(state);
  ASSERT_EQ(state.HostNotices.size(), 1u);
  EXPECT_TRUE(state.HostNotices[0].starts_with("the drop file cannot be written back: read-only file system"));
}

TEST_F(WriteBackFolderTest, OnlyTheKindsWrittenBackAreTested) {
  files.cause = "no space left on device";
  const struct {
    const char* kind;
    bool tested;
  } cases[] = {{"DOOR.SYS", true}, {"DOOR32.SYS", false}, {"DORINFOn.DEF", false}};
  for (const auto& c : cases) {
    RunUnder(c.kind);
    EXPECT_EQ(DropFileWrittenBack(state), c.tested) << c.kind;
    EXPECT_EQ(WriteBackFolderProblem(state).empty(), !c.tested) << c.kind;
  }
}

TEST_F(WriteBackFolderTest, AFolderThatTakesTheFileSaysNothing) {
  CheckWriteBackFolder(state);
  EXPECT_TRUE(state.HostNotices.empty());
}

}  // namespace
}  // namespace tiva
