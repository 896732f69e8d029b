// The One-liner Wall: a door that every node of the BBS shares. Callers on
// any node write one line each on a common wall (the last ten stay); the
// wall is a file of records in the door's folder that the doors on all
// nodes read and write at once under the kit's record locks. The door
// lists who is on which node from the BBS's node files, and tells the
// callers on the other nodes when someone writes ("Ada wrote on the wall").
#include <tiva/tiva.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kProgramName = "oneliner-wall";
constexpr std::string_view kWallFile = "WALL.DAT";

// The wall's file: record 0 counts the lines ever written; records 1 to
// kSlots are a ring of the latest lines. Every field is a length byte and
// its characters, as the BBS's own records keep texts.
constexpr std::size_t kRecordSize = 128;
constexpr std::uint32_t kSlots = 10;
constexpr std::size_t kNameAt = 0;
constexpr std::size_t kNameMax = 35;
constexpr std::size_t kLineAt = kNameAt + 1 + kNameMax;
constexpr std::size_t kLineMax = 70;
constexpr std::size_t kNodeAt = kLineAt + 1 + kLineMax;
static_assert(kNodeAt < kRecordSize, "a wall line fits its record");

using Record = std::array<std::uint8_t, kRecordSize>;

std::uint32_t U32At(std::span<const std::uint8_t> r, std::size_t at) {
  return r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<std::uint32_t>(r[at + 3]) << 24;
}

void SetU32At(std::span<std::uint8_t> r, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) r[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string TextAt(const Record& r, std::size_t at, std::size_t max) {
  const std::size_t length = std::min<std::size_t>(r[at], max);
  return {reinterpret_cast<const char*>(&r[at + 1]), length};
}

void SetTextAt(Record& r, std::size_t at, std::size_t max, std::string_view text) {
  const std::size_t length = std::min(text.size(), max);
  r[at] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, r.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// In the door's data folder: beside the program, or where TIVA_DOOR_DATA
// says, or /var/lib/<door>/ for an installed door.
std::string WallPath(tiva::DoorState& state) { return tiva::DoorDataPath(state, kWallFile); }

void ShowWall(tiva::DoorState& state, tiva::SharedRecords& wall) {
  // The clear screen also shows what other nodes left for this one.
  tiva::ClearScreen(state);
  tiva::PrintLine(state, "`A14:The One-liner Wall`A7:  (node {})", state.NodeNumber);
  tiva::WriteLine(state);
  Record header{};
  const std::uint32_t written = wall.Read(0, header) ? U32At(header, 0) : 0;
  if (written == 0) tiva::PrintLine(state, "`A8:Nothing on the wall yet: be the first!");
  // Oldest first, the newest at the bottom.
  for (std::uint32_t n = written > kSlots ? written - kSlots : 0; n < written; ++n) {
    Record line{};
    if (!wall.Read(1 + n % kSlots, line)) continue;
    tiva::PrintLine(state, "`A11:{:<20}`A7: {}", TextAt(line, kNameAt, kNameMax), TextAt(line, kLineAt, kLineMax));
  }
  tiva::WriteLine(state);
  tiva::Print(state, "`A15:[W]`A7:rite on the wall, `A15:[O]`A7:n line now, `A15:[Q]`A7:uit: ");
}

// The callers on every other node hear of it at their next clear screen;
// the Ctrl-A at its end holds the message there until they press Enter.
void TellTheOthers(tiva::DoorState& state, std::string_view name) {
  const std::string note =
      tiva::FormatText("`A14:{} wrote on the wall`A7: (press Enter)\x01", {name}, tiva::ArgumentText::kAsData);
  for (const tiva::NodeCaller& caller : tiva::WhoIsOn(state)) {
    if (caller.node == state.NodeNumber) continue;
    const tiva::IoResult sent = tiva::SendNodeMessage(state, caller.node, note);
    if (!sent.ok())
      tiva::LogLine(state, tiva::Format("Wall: no message for node {} (error {})", caller.node, sent.error));
  }
}

void WriteOnTheWall(tiva::DoorState& state, tiva::SharedRecords& wall) {
  tiva::WriteLine(state);
  tiva::Print(state, "`A7:Your line: `A15:");
  const tiva::Text<> line = tiva::InputLine(state, {.max_length = kLineMax});
  if (tiva::Trim(line.view()).empty()) return;
  const tiva::Text<> name = state.files.ExitInfo.UserName();

  // The slot is taken under the header's lock: two nodes writing at once
  // get two slots.
  std::uint32_t slot = 0;
  wall.Update(0, [&slot](std::span<std::uint8_t> header) {
    const std::uint32_t written = U32At(header, 0);
    slot = 1 + written % kSlots;
    SetU32At(header, 0, written + 1);
  });
  Record record{};
  SetTextAt(record, kNameAt, kNameMax, name.view());
  SetTextAt(record, kLineAt, kLineMax, line.view());
  record[kNodeAt] = static_cast<std::uint8_t>(state.NodeNumber);
  wall.Write(slot, record);
  tiva::LogLine(state, "Wrote on the wall");
  TellTheOthers(state, name.view());
}

void WhoIsOnLine(tiva::DoorState& state) {
  tiva::ClearScreen(state);
  tiva::PrintLine(state, "`A14:On line now`A7:");
  tiva::WriteLine(state);
  tiva::PrintLine(state, "`A15:{:<6}{:<30}{}`A7:", "Node", "Name", "From");
  // A screenful at a time on a big system, with the caller's More question.
  const int page = std::max(state.files.ExitInfo.ScreenLength() - 5, 5);
  int shown = 0;
  bool paging = true;
  for (const tiva::NodeCaller& caller : tiva::WhoIsOn(state)) {
    if (paging && shown > 0 && shown % page == 0) {
      const tiva::MoreAnswer answer = tiva::AskMore(state);
      if (answer == tiva::MoreAnswer::kStop) break;
      paging = answer != tiva::MoreAnswer::kNonStop;
    }
    tiva::PrintLine(state, "{:<6}{:<30}{}", caller.node, caller.name, caller.location);
    ++shown;
  }
  tiva::WriteLine(state);
  tiva::Print(state, "Press any key for the wall ");
  (void)tiva::WaitKey(state);
  tiva::FlushKeys(state);  // the second half of an extended key too
}

void Wall(tiva::DoorState& state) {
  tiva::StartDoor(state);
  state.call.DoorInfoLine1 = "The One-liner Wall - a door every node shares";
  tiva::SharedRecords wall(state, WallPath(state), kRecordSize);
  while (true) {
    ShowWall(state, wall);
    switch (tiva::Choose(state, "WOQ")) {
      case 'W':
        WriteOnTheWall(state, wall);
        break;
      case 'O':
        WhoIsOnLine(state);
        break;
      default:
        tiva::WriteLine(state, "Back to the BBS...");
        return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return tiva::RunDoorOnHost(kProgramName, argc, argv, Wall); }
