// The Suggestion Box: a small door on the TIVA kit, built against the
// installed kit as any door author builds one. A menu of hot keys shows
// the bulletin (a display file, paged), takes a suggestion (a line of
// input, put in the BBS's system log) or hands the caller back to the BBS.
// The status line stays unlocked, so every sysop key works meanwhile.
#include <tiva/tiva.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kProgramName = "suggestion-box";
// The bulletin: SBNEWS.ANS, .ASC (or any version DisplayFile knows), in the
// door's own directory or the BBS's display-file directories.
constexpr std::string_view kBulletin = "SBNEWS";

constexpr std::uint8_t kTitleColour = 14;   // yellow
constexpr std::uint8_t kKeyColour = 15;     // white
constexpr std::uint8_t kTextColour = 7;     // grey
constexpr std::uint8_t kNoticeColour = 10;  // light green

void MenuLine(tiva::DoorState& state, char key, std::string_view text) {
  tiva::SetForeground(state, kKeyColour);
  tiva::Write(state, std::string("  [") + key + "] ");
  tiva::SetForeground(state, kTextColour);
  tiva::WriteLine(state, text);
}

// The menu on a cleared screen, with what the last choice did above it.
void ShowMenu(tiva::DoorState& state, std::string_view notice) {
  tiva::ClearScreen(state);
  tiva::SetForeground(state, kTitleColour);
  tiva::WriteLine(state, "The Suggestion Box");
  tiva::WriteLine(state);
  if (!notice.empty()) {
    tiva::SetForeground(state, kNoticeColour);
    tiva::WriteLine(state, notice);
    tiva::WriteLine(state);
  }
  MenuLine(state, 'R', "Read the bulletin");
  MenuLine(state, 'S', "Leave a suggestion");
  MenuLine(state, 'Q', "Quit to the BBS");
  tiva::WriteLine(state);
  tiva::SetForeground(state, kKeyColour);
  tiva::Write(state, "Your choice: ");
}

// The next key from either side, upper-cased; an extended key (NUL and its
// scan code) counts as none.
char MenuKey(tiva::DoorState& state) {
  const std::uint8_t key = tiva::WaitKey(state);
  if (key == 0) {
    (void)tiva::WaitKey(state);
    return 0;
  }
  return tiva::UpCaseChar(static_cast<char>(key));
}

std::string ReadBulletin(tiva::DoorState& state) {
  tiva::ClearScreen(state);
  tiva::SetForeground(state, kTextColour);
  if (tiva::DisplayFile(state, kBulletin, "", tiva::Paging::kOn) == tiva::kDisplayNotFound) {
    return "There is no bulletin today.";
  }
  tiva::SetForeground(state, kKeyColour);
  tiva::Write(state, "Press any key for the menu");
  (void)MenuKey(state);
  return "That was the bulletin.";
}

std::string LeaveSuggestion(tiva::DoorState& state) {
  tiva::WriteLine(state, "S");
  tiva::WriteLine(state);
  tiva::SetForeground(state, kTextColour);
  tiva::WriteLine(state, "Type your suggestion and press Enter:");
  tiva::SetForeground(state, kKeyColour);
  const tiva::Text<> suggestion = tiva::ReadLine(state);
  if (tiva::Trim(suggestion.view()).empty()) return "Nothing was put in the box.";
  tiva::LogLine(state, std::string("Suggestion: ") + std::string(suggestion.view()));
  return "Thank you: your suggestion is in the box.";
}

void SuggestionBox(tiva::DoorState& state) {
  tiva::StartDoor(state);
  state.call.DoorInfoLine1 = "The Suggestion Box - a door on the TIVA kit";
  tiva::LogLine(state, "Suggestion Box opened");
  std::string notice;
  while (true) {
    ShowMenu(state, notice);
    switch (MenuKey(state)) {
      case 'R':
        notice = ReadBulletin(state);
        break;
      case 'S':
        notice = LeaveSuggestion(state);
        break;
      case 'Q':
        tiva::WriteLine(state, "Q");
        tiva::WriteLine(state, "Back to the BBS...");
        return;
      default:
        break;  // the menu again
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return tiva::RunDoorOnHost(kProgramName, argc, argv, SuggestionBox); }
