#include "door/control_file.h"

#include "kit/core/program_end.h"
#include "kit/node/system_log.h"
#include "kit/util/dos_text_reader.h"

namespace quibo {

namespace {

using tiva::DosTextReader;
using tiva::IoResult;

// A failure is a run-time error on the control file, named for the sysop.
void Check(const IoResult& result, const std::string& path) {
  if (!result.ok()) tiva::RunError(result.error, path);
}

std::int16_t ReadNumber(DosTextReader& reader, const std::string& path) {
  std::int32_t value = 0;
  Check(reader.ReadInteger(value), path);
  // A 16-bit variable takes the low 16 bits, as the text reader stores it.
  return static_cast<std::int16_t>(value);
}

// Tells the sysop twice: in the system log, and on the terminal once the
// door has given it back.
void Notice(tiva::DoorState& state, const std::string& text) {
  tiva::LogLine(state, text);
  state.HostNotices.push_back(text);
}

void ReadList(tiva::DoorState& state, DosTextReader& reader, const std::string& path, MessageList& list,
              const char* name) {
  const std::int16_t declared = ReadNumber(reader, path);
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
    Check(reader.ReadLine(line), path);
    if (index <= kListCapacity) {
      list.entries[index] = line;
      list.count = static_cast<std::int16_t>(index);
    }
  }
}

}  // namespace

ControlFile ReadControlFile(tiva::DoorState& state, const std::string& path) {
  DosTextReader reader(*state.platform.files);
  Check(reader.Open(path), path);
  ControlFile ctl;
  Check(reader.ReadLine(ctl.headline), path);
  ctl.char_pause = ReadNumber(reader, path);
  ReadList(state, reader, path, ctl.first, "first");
  ReadList(state, reader, path, ctl.second, "second");
  Check(reader.Close(), path);
  return ctl;
}

}  // namespace quibo
