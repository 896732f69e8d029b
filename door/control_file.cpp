#include "door/control_file.h"

#include "kit/core/program_end.h"
#include "kit/node/system_log.h"
#include "kit/util/dos_text_reader.h"

namespace quibo {

namespace {

using tiva::DosTextReader;
using tiva::IoResult;

void Check(const IoResult& result) {
  if (!result.ok()) tiva::RunError(result.error);
}

std::int16_t ReadNumber(DosTextReader& reader) {
  std::int32_t value = 0;
  Check(reader.ReadInteger(value));
  // A 16-bit variable takes the low 16 bits, as the text reader stores it.
  return static_cast<std::int16_t>(value);
}

// Tells the sysop twice: in the system log, and on the terminal once the
// door has given it back.
void Notice(tiva::DoorState& state, const std::string& text) {
  tiva::LogLine(state, text);
  state.HostNotices.push_back(text);
}

void ReadList(tiva::DoorState& state, DosTextReader& reader, MessageList& list, const char* name) {
  const std::int16_t declared = ReadNumber(reader);
  if (declared < 0) {
    Notice(state, std::string("quibo.ctl: the ") + name + " list has a negative count (" + std::to_string(declared) +
                      "); it is taken as empty");
  } else if (declared > kListCapacity) {
    Notice(state, std::string("quibo.ctl: the ") + name + " list counts " + std::to_string(declared) +
                      " messages; only the first " + std::to_string(kListCapacity) + " are used");
  }
  list.count = 0;
  tiva::Text<> line;
  for (int index = 1; index <= declared; ++index) {
    // Every counted line is read, kept or not, so that the next count is
    // taken from the right line.
    Check(reader.ReadLine(line));
    if (index <= kListCapacity) {
      list.entries[index] = line;
      list.count = static_cast<std::int16_t>(index);
    }
  }
}

}  // namespace

ControlFile ReadControlFile(tiva::DoorState& state, const std::string& path) {
  DosTextReader reader(*state.platform.files);
  Check(reader.Open(path));
  ControlFile ctl;
  Check(reader.ReadLine(ctl.headline));
  ctl.char_pause = ReadNumber(reader);
  ReadList(state, reader, ctl.first, "first");
  ReadList(state, reader, ctl.second, "second");
  Check(reader.Close());
  return ctl;
}

}  // namespace quibo
