#include "kit/bbsfiles/dor_info.h"

#include "kit/core/host_notes.h"
#include "kit/core/program_end.h"
#include "kit/util/dos_text_reader.h"

namespace tiva {

namespace {

constexpr std::string_view kDorInfoName = "DorInfo1.Def";
constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyWrite;
constexpr int kPortLine = 4;
constexpr std::size_t kLineMax = 80;   // the rest of a longer line is skipped
constexpr std::size_t kPortDigit = 3;  // "COMn": the n

}  // namespace

std::uint8_t DorInfoPortOf(std::string_view port_line) {
  // A short line names no port; taking a character that is not there
  // would make up a number.
  if (port_line.size() <= kPortDigit) return 0;
  return static_cast<std::uint8_t>(static_cast<unsigned char>(port_line[kPortDigit]) - '0');
}

void ReadDorInfo(DoorState& state) {
  const std::string& dir = state.files.ConfigRa.MultiNode() != 0 ? state.files.CurrentDir : state.files.SystemDir;
  const std::string path = dir + std::string(kDorInfoName);
  DosTextReader reader(*state.platform.files);
  if (!reader.Open(path, kReadMode).ok()) return;

  if (reader.Eof()) {
    // Nothing in it (or a Ctrl-Z first): a BBS that failed to write it,
    // which read on would name COM0. A read error still counts as one.
    Text<> nothing;
    const IoResult read = reader.ReadLine(nothing);
    if (!read.ok()) RunError(read.error, path);
    NoteHostProblem(state, HostPathText(state, path) + " is empty: it names no port for the caller");
    state.files.DorInfoPort = 0;
    const IoResult closed = reader.Close();
    if (!closed.ok()) RunError(closed.error, path);
    return;
  }
  Text<kLineMax> line;
  for (int n = 1; n <= kPortLine; ++n) {
    Text<> whole;
    const IoResult read = reader.ReadLine(whole);
    if (!read.ok()) RunError(read.error, path);
    line = whole;
  }
  state.files.DorInfoPort = DorInfoPortOf(line);

  const IoResult closed = reader.Close();
  if (!closed.ok()) RunError(closed.error, path);
}

}  // namespace tiva
