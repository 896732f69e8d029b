#include "kit/text/choose.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/run/kit_hooks.h"
#include "kit/term/door_device_testing.h"
#include "kit/text/control_codes.h"
#include "kit/text/more_prompt.h"
#include "kit/text/ral_format.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

class ChooseTest : public ::testing::Test {
 protected:
  ChooseTest() { InstallCodeExpander(door.state); }
  ~ChooseTest() override {
    if (door.state.text.Language.ral_open) (void)door.t.files.Close(door.state.text.Language.ral_file);
  }

  // A language file holding `prompts` (number, text), opened as Load
  // language leaves it, each prompt in `attr` (0: no colour code).
  void UseLanguage(const std::vector<std::pair<std::uint16_t, std::string_view>>& prompts, std::uint8_t attr) {
    std::vector<RalPrompt> all(kMorePromptNumber);
    for (const auto& [number, text] : prompts) all[number - 1] = RalPrompt{attr, text};
    const std::optional<std::string> ral = BuildRalFile(all);
    ASSERT_TRUE(ral.has_value());
    dir.Write("TEST.RAL", *ral);
    const IoValue<FileHandle> file = door.t.files.Open(dir.Path("TEST.RAL"), open_mode::kRead | open_mode::kDenyWrite);
    ASSERT_TRUE(file.ok());
    door.state.text.Language.ral_file = file.value;
    door.state.text.Language.ral_open = true;
    door.state.text.Language.RalPromptCount = kMorePromptNumber;
  }

  DeviceDoor door;
  TempDir dir;
};

TEST_F(ChooseTest, OneKeyOfTheSetEitherCaseEnterForTheDefault) {
  struct Case {
    std::string_view name;
    std::string_view keys;
    char default_key;
    std::string typed;
    char answer;
  };
  const Case cases[] = {
      {"an upper-case key", "YNQ", 'Y', "N", 'N'},
      {"a lower-case key", "YNQ", 'Y', "q", 'Q'},
      {"a lower-case set", "ynq", 'y', "N", 'N'},
      {"Enter gives the default", "YNQ", 'N', "\r", 'N'},
      {"a lower-case default", "YNQ", 'q', "\r", 'Q'},
      {"keys outside the set are ignored", "YNQ", 'Y', "xz1 N", 'N'},
      {"without a default Enter answers nothing", "YN", 0, "\r\ry", 'Y'},
      {"a default outside the set answers nothing", "YN", 'X', "\rn", 'N'},
      {"extended keys are ignored, their scan code too", "YNQ", 'Y', std::string("\0\x31n", 3), 'N'},
      {"digits", "123", '2', "9\r", '2'},
  };
  for (const Case& c : cases) {
    door.state.keys.RemoteKeys = std::string_view(c.typed);
    EXPECT_EQ(c.answer, Choose(door.state, c.keys, c.default_key)) << c.name;
    EXPECT_EQ(std::string(1, c.answer) + "\r\n", door.TakeSent()) << c.name;
  }
}

TEST_F(ChooseTest, AnEmptySetIsAnsweredAtOnce) {
  door.state.keys.RemoteKeys = std::string_view("y");
  EXPECT_EQ('\0', Choose(door.state, "", 'Y'));
  EXPECT_EQ("", door.TakeSent());
  EXPECT_EQ("y", door.state.keys.RemoteKeys.view()) << "no key taken";
}

TEST_F(ChooseTest, YesOrNoInTheCallersLanguage) {
  door.state.keys.RemoteKeys = std::string_view("\r");
  EXPECT_EQ(YesNo::kYes, ChooseYesNo(door.state, YesNo::kYes));
  door.state.keys.RemoteKeys = std::string_view("yn\r");
  EXPECT_EQ(YesNo::kYes, ChooseYesNo(door.state, YesNo::kNo));
  EXPECT_EQ(YesNo::kNo, ChooseYesNo(door.state, YesNo::kYes));
  EXPECT_EQ(YesNo::kNo, ChooseYesNo(door.state, YesNo::kNo));

  (void)door.TakeSent();
  // A colour code in front of the prompt is not its key.
  UseLanguage({{kYesPromptNumber, "J Ja"}, {kNoPromptNumber, "N Nein"}}, 14);
  door.state.keys.RemoteKeys = std::string_view("yj");
  EXPECT_EQ(YesNo::kYes, ChooseYesNo(door.state, YesNo::kNo)) << "Y is no answer in this language";
  EXPECT_EQ("J\r\n", door.TakeSent());
}

TEST_F(ChooseTest, TheLanguagesKeysMustDiffer) {
  UseLanguage({{kYesPromptNumber, "O Oui"}, {kNoPromptNumber, "O Ouais"}}, 0);
  door.state.keys.RemoteKeys = std::string_view("on");
  EXPECT_EQ(YesNo::kNo, ChooseYesNo(door.state, YesNo::kYes));
}

TEST_F(ChooseTest, TheMorePromptAsksAndRubsItselfOut) {
  struct Case {
    std::string_view typed;
    MoreAnswer answer;
  };
  constexpr Case kCases[] = {
      {"\r", MoreAnswer::kContinue},
      {"y", MoreAnswer::kContinue},
      {"xN", MoreAnswer::kStop},
      {"=", MoreAnswer::kNonStop},
  };
  for (const Case& c : kCases) {
    door.state.keys.RemoteKeys = c.typed;
    EXPECT_EQ(c.answer, AskMore(door.state)) << VisibleBytes(c.typed);
    const std::string sent = door.TakeSent();
    const std::string question = "Continue? [Yes/no/=]";
    EXPECT_NE(std::string::npos, sent.find(question)) << VisibleBytes(sent);
    std::string erase;
    for (std::size_t i = 0; i < question.size(); ++i) erase += "\b \b";
    EXPECT_TRUE(sent.ends_with(erase)) << VisibleBytes(sent);
  }
  EXPECT_EQ(DeviceDoor::RowOf(""), door.Row(1));
}

TEST_F(ChooseTest, TheMorePromptInTheCallersLanguage) {
  UseLanguage({{kMorePromptNumber, "JNA Weiter? [Ja/nein/alles]"}}, 0);
  door.state.keys.RemoteKeys = std::string_view("ya");
  EXPECT_EQ(MoreAnswer::kNonStop, AskMore(door.state));
  EXPECT_NE(std::string::npos, door.TakeSent().find("Weiter? [Ja/nein/alles]"));
}

TEST_F(ChooseTest, NoMoreQuestionWhileOutputIsStopped) {
  door.state.text.StopKeys = std::string_view("\0", 1);
  EXPECT_EQ(MoreAnswer::kUnseen, AskMore(door.state));
  EXPECT_EQ("", door.TakeSent());
}

}  // namespace
}  // namespace tiva
