// The Suggestion Box: a small door on the TIVA kit, built against the
// installed kit as any door author builds one. A menu of hot keys shows
// the bulletin (a display file, paged), takes a suggestion (a line of
// input, put in the BBS's system log), opens the sysop's corner (behind a
// password typed masked: the suggestions so far, read back from the log)
// or, once the caller says yes, hands the caller back to the BBS. The
// status line stays unlocked, so every sysop key works meanwhile.
#include <tiva/tiva.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kProgramName = "suggestion-box";
// The bulletin: SBNEWS.ANS, .ASC (or any version DisplayFile knows), in the
// door's own directory or the BBS's display-file directories.
constexpr std::string_view kBulletin = "SBNEWS";
// The sysop's corner's password: the first line of this file among the
// door's own places (beside the program, TIVA_DOOR_DIR, /etc/<door>/).
// Without the file the corner stays shut.
constexpr std::string_view kPasswordFile = "SBOX.PWD";
constexpr std::string_view kSuggestionMark = "Suggestion: ";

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
  MenuLine(state, 'C', "The sysop's corner");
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
  tiva::LogLine(state, std::string(kSuggestionMark) + std::string(suggestion.view()));
  return "Thank you: your suggestion is in the box.";
}

// The first line of the password file, found among the door's own places;
// empty when there is none.
tiva::Text<> SysopPassword(tiva::DoorState& state) {
  tiva::DosTextReader reader(*state.platform.files);
  tiva::Text<> line;
  if (!tiva::OpenDoorTextFile(state, kPasswordFile, reader).ok()) return line;
  if (!reader.ReadLine(line).ok()) return {};
  return tiva::Trim(line.view());
}

// Every suggestion in the system log, in the order they came.
void ShowSuggestions(tiva::DoorState& state) {
  tiva::DosTextReader log(*state.platform.files);
  int count = 0;
  if (log.Open(tiva::LogFileName(state)).ok()) {
    while (!log.Eof()) {
      tiva::Text<> line;
      if (!log.ReadLine(line).ok()) break;
      const std::size_t mark = line.view().find(kSuggestionMark);
      if (mark == std::string_view::npos) continue;
      ++count;
      tiva::PrintLine(state, "`A11:{:>3}.`A7: {}", count, line.view().substr(mark + kSuggestionMark.size()));
    }
  }
  if (count == 0) tiva::PrintLine(state, "The box is empty.");
}

std::string SysopCorner(tiva::DoorState& state) {
  tiva::WriteLine(state, "C");
  tiva::WriteLine(state);
  const tiva::Text<> password = SysopPassword(state);
  if (password.empty()) return "The sysop's corner is closed.";
  tiva::Print(state, "`A7:Password: `A15:");
  const tiva::Text<> typed = tiva::InputLine(state, {.max_length = 20, .echo = tiva::InputEcho::kMasked});
  if (tiva::UpCaseText(typed.view()).view() != tiva::UpCaseText(password.view()).view()) {
    // The attempt is logged, never what was typed.
    tiva::LogLine(state, "Suggestion Box: wrong password for the sysop's corner");
    return "Wrong password.";
  }
  tiva::ClearScreen(state);
  tiva::PrintLine(state, "`A14:The sysop's corner: the suggestions so far`A7:");
  tiva::WriteLine(state);
  ShowSuggestions(state);
  tiva::WriteLine(state);
  tiva::Print(state, "`A15:Press any key for the menu");
  (void)MenuKey(state);
  return "You were in the sysop's corner.";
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
      case 'C':
        notice = SysopCorner(state);
        break;
      case 'Q':
        tiva::WriteLine(state, "Q");
        tiva::Print(state, "Leave the Suggestion Box? [Y/n] ");
        // Enter says yes; the keys are the caller's language's.
        if (tiva::ChooseYesNo(state, tiva::YesNo::kYes) == tiva::YesNo::kNo) {
          notice = "Welcome back.";
          break;
        }
        tiva::WriteLine(state, "Back to the BBS...");
        return;
      default:
        break;  // the menu again
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return tiva::RunDoorOnHost(kProgramName, argc, argv, SuggestionBox); }
