// Feeds arbitrary bytes to the language loader as Language.Ra and as a
// compiled language file, then asks for a spread of prompts. Whatever the
// files hold, loading and every lookup must end, stay in bounds, and give
// the built-in text for numbers beyond the file's count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/run/kit_hooks_testing.h"
#include "kit/text/language.h"
#include "kit/text/prompt_defaults.h"
#include "kit/util/byte_order.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace {

constexpr std::uint8_t kColoursOff = 0x01;
constexpr std::uint8_t kMessagesOff = 0x02;
constexpr std::uint8_t kGoodFirstRecord = 0x04;  // language 1 names the fuzzed file

void CheckPrompt(tiva::DoorState& state, std::uint16_t number) {
  const tiva::Text<> text = tiva::GetPrompt(state, number);
  if (text.size() > 255) std::abort();
  const bool beyond = number == 0 || number > state.text.Language.RalPromptCount;
  if (beyond && text.view() != tiva::DefaultPrompt(number)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const tiva::TempDir dir;
  const std::uint8_t options = data[0];
  const std::uint8_t language_number = data[1];
  const std::size_t split = std::min<std::size_t>(tiva::GetU16(data + 2), size - 4);
  const std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);

  const std::string ral_path = dir.Path("FUZZ.RAL");
  std::string list;
  if ((options & kGoodFirstRecord) != 0) {
    tiva::LanguageInfoRecord first;
    first.SetName("Fuzz");
    first.SetRalFile(ral_path);
    list.assign(reinterpret_cast<const char*>(first.Bytes().data()), tiva::kLanguageInfoSize);
  }
  list += rest.substr(0, split);
  dir.Write("LANGUAGE.RA", list);
  dir.Write("FUZZ.RAL", rest.substr(split));

  tiva::TestPlatform t;
  tiva::HookedDoorState state(t.platform);
  state.files.CurrentDir = dir.path() + "/";
  state.files.DefaultLogFile = dir.Path("FUZZ.LOG");
  state.files.ExitInfo.SetLanguageNumber(language_number);
  state.text.Language.UseRalColours = (options & kColoursOff) == 0;
  state.text.Language.ShowLanguageMessages = (options & kMessagesOff) == 0;
  // When no record works, the fuzzed file still gets read as the default.
  state.text.Language.DefaultRalName = std::string_view(ral_path);

  tiva::LoadLanguage(state);
  if (!state.text.Language.ral_open && state.text.Language.RalPromptCount != 0) std::abort();
  for (std::uint16_t n = 0; n <= 700; ++n) CheckPrompt(state, n);
  const std::uint16_t count = state.text.Language.RalPromptCount;
  for (std::uint32_t n = count > 2 ? count - 2u : 0u; n <= count + 2u && n <= 0xFFFF; ++n) {
    CheckPrompt(state, static_cast<std::uint16_t>(n));
  }
  CheckPrompt(state, 0xFFFF);
  tiva::CloseLanguage(state);
  if (state.text.Language.RalPromptCount != 0 || state.text.Language.ral_open) std::abort();
  (void)t.files.Delete(dir.Path("FUZZ.LOG"));
  return 0;
}
