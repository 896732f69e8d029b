#include "kit/text/prompt_defaults.h"

#include <algorithm>
#include <array>

namespace tiva {

namespace {

// Sorted by number, so a lookup is a binary search.
constexpr std::array<DefaultPromptEntry, 87> kDefaultPrompts = {{
    {1, "Y Yes"},
    {2, "N No"},
    {37, "Sorry, but your access to this system has been suspended by the sysop."},
    {40, "minutes"},
    {64, "Sorry, daily time limit exceeded -- call back tomorrow."},
    {65, "WARNING -- Time remaining:"},
    {66, "* User Inactivity Timeout, Disconnecting *"},
    {67, "You are about to be disconnected for inactivity!"},
    {68, "YN= Continue? [Yes/no/=]"},
    {69, "Sysop breaking in for a chat:"},
    {71, "Sysop chat mode ended"},
    {98, "Choose a user (enter the line number): "},
    {99, "Sorry, there isn't anyone on that line"},
    {100, "doesn't wish to be disturbed."},
    {102, "Message to"},
    {104, "Aborted."},
    {105, "Processing..."},
    {106, "Message sent"},
    {117, "ON "},
    {118, "OFF"},
    {168, "Callers On-Line to"},
    {169, "Name                         Line   BaudRate   Status     Location"},
    {170, "Browsing"},
    {171, "File Xfer"},
    {172, "Messages"},
    {173, "Door"},
    {174, "Sysop Chat"},
    {175, "Quest'naire"},
    {251, "Sunday"},
    {252, "Monday"},
    {253, "Tuesday"},
    {254, "Wednesday"},
    {255, "Thursday"},
    {256, "Friday"},
    {257, "Saturday"},
    {258, "Press (Enter) to continue:"},
    {272, "There is no message text!"},
    {273, "Delete starting at line #"},
    {274, "Delete ending   at line #"},
    {275, "Enter line # to edit"},
    {276, "Maximum length exceeded!"},
    {283, "Begin your message now. Words are wrapped automaticaly."},
    {284, "Maximum of"},
    {285, "lines"},
    {286, "characters per line"},
    {287, "Functions available:"},
    {288, "lines in text"},
    {289, "D Delete"},
    {290, "E Edit line"},
    {291, "R Replace"},
    {292, "I Insert"},
    {293, "H Help"},
    {294, "C Continue"},
    {295, "L List text"},
    {296, "S Save"},
    {297, "Q Quit"},
    {298, "Select:"},
    {299, "Are you sure"},
    {301, "Saving message to disk ..."},
    {302, "Subject :"},
    {303, "Enter the name to use :"},
    {304, "Verifying user ..."},
    {305, "You can't use another user's name!"},
    {306, "You can't use that name, try another"},
    {307, "To      :"},
    {322, "From    :"},
    {332, "Private"},
    {384, "Jan"},
    {385, "Feb"},
    {386, "Mar"},
    {387, "Apr"},
    {388, "May"},
    {389, "Jun"},
    {390, "Jul"},
    {391, "Aug"},
    {392, "Sep"},
    {393, "Oct"},
    {394, "Nov"},
    {395, "Dec"},
    {477, "DD-MM-YY"},
    {478, "MM-DD-YY"},
    {479, "YY-MM-DD"},
    {480, "DD-Mmm-YY"},
    {489, "Nobody"},
    {651, "Unknown"},
    {652, "Male"},
    {653, "Female"},
}};

constexpr bool NumbersRise() {
  for (std::size_t i = 1; i < kDefaultPrompts.size(); ++i) {
    if (kDefaultPrompts[i - 1].number >= kDefaultPrompts[i].number) return false;
  }
  return true;
}
static_assert(NumbersRise(), "the lookup needs the table sorted and without repeats");

}  // namespace

std::string_view DefaultPrompt(std::uint16_t number) {
  const auto* found =
      std::lower_bound(kDefaultPrompts.begin(), kDefaultPrompts.end(), number,
                       [](const DefaultPromptEntry& entry, std::uint16_t wanted) { return entry.number < wanted; });
  if (found == kDefaultPrompts.end() || found->number != number) return {};
  return found->text;
}

std::span<const DefaultPromptEntry> DefaultPrompts() { return kDefaultPrompts; }

}  // namespace tiva
