#include "kit/core/std_output.h"

#include "kit/core/program_end.h"
#include "kit/util/text.h"

namespace tiva {

void Write(DoorState& state, std::string_view text) {
  // A door that swallowed the program's ending is ended again here.
  RaisePendingEnd();
  if (state.output.StdOut != nullptr) state.output.StdOut->Write(text);
}

void WriteLine(DoorState& state, std::string_view text) {
  // One statement: the line end travels with its text, as a DOS writeln.
  Text<> line(text);
  line += "\r\n";
  if (text.size() > 253) {
    Write(state, text);
    Write(state, "\r\n");
    return;
  }
  Write(state, line.view());
}

}  // namespace tiva
